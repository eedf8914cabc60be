#include "shell/my_app.h"

#include <wx/image.h>

#include "shell/app_info.h"
#include "shell/main_window.h"
#include "shell/window_size.h"

bool MyApp::OnInit() {
    wxInitAllImageHandlers();
    mainWindow = new MainWindow(productName, wxPoint(50, 50), fittedMainWindowSize());
    mainWindow->CentreOnScreen(wxBOTH);
    mainWindow->Show();
    return true;
}
