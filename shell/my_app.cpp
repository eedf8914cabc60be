/*
 * Creates the main window at its screen-fitted size, centres it and shows it, after OnInit
 * registers the image handlers.
 */
#include "shell/my_app.h"

#include <wx/image.h>

#include "shell/app_info.h"
#include "shell/main_window.h"
#include "shell/window_size.h"

MainWindow* openMainWindow() {
    // The position is replaced by the centring on the next line.
    auto* window = new MainWindow(productName, wxPoint(50, 50), fittedMainWindowSize());
    window->CentreOnScreen(wxBOTH);
    window->Show();
    return window;
}

bool MyApp::OnInit() {
    // Registered before any window can load images.
    wxInitAllImageHandlers();
    mainWindow = openMainWindow();
    return true;
}
