// Every shell test program runs as a GUI application on the display (Xvfb). Listing the tests,
// which the build does without a display, starts the toolkit without its GUI.
#include <gtest/gtest.h>
#include <wx/app.h>

// Not in an unnamed namespace: wxIMPLEMENT_APP_NO_MAIN defines wxGetApp() for it, which would
// then be an unused internal function.
class GuiTestApp : public wxApp {
public:
    bool Initialize(int& argc, wxChar** argv) override {
        listingOnly_ = ::testing::GTEST_FLAG(list_tests);
        if (listingOnly_) return wxAppConsole::Initialize(argc, argv);
        return wxApp::Initialize(argc, argv);
    }
    void CleanUp() override {
        if (listingOnly_)
            wxAppConsole::CleanUp();
        else
            wxApp::CleanUp();
    }

private:
    bool listingOnly_ = false;
};

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);
