#include <curl/curl.h>
#include <wx/app.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

#include "shell/exit_cleanup.h"
#include "shell/my_app.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int, char**) {
    // Whole lines: standard output shares the terminal with the unbuffered standard error.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // The GL canvas is GLX here.
    setenv("GDK_BACKEND", "x11", 1);
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    // Log messages go to standard error; none ever opens a box.
    delete wxLog::SetActiveTarget(new wxLogStderr(stderr));
    curl_global_init(CURL_GLOBAL_DEFAULT);
    registerExitCleanup();
    char name[] = "velluma";
    char* arguments[] = {name, nullptr};
    int count = 1;
    return wxEntry(count, arguments);
}
