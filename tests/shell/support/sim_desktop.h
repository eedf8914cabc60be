#pragma once

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <memory>
#include <ostream>

#include "support/child_program.h"
#include "support/shell_fixture.h"
#include "support/temp_folder.h"

class WinBaseGLPanel;

enum class Desktop { Plain, Openbox };

void PrintTo(Desktop desktop, std::ostream* out);

// The main window on the program's own X server, driven with real X input, without or with a
// window manager (openbox).
class DesktopTest : public ShellFixture, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override;
    static void TearDownTestSuite() { stopWindowManager(); }

    // One window manager for all the tests that want one: once a manager has been replaced on
    // the display, GTK at times never draws the next window.
    static bool startWindowManager();
    static void stopWindowManager();

    // The view under the pointer with the keyboard focus in the frame: the pointer leaves the
    // frame and comes back over the view, which takes the focus when the pointer enters it.
    void focusView(WinBaseGLPanel* view);

    static std::unique_ptr<ChildProgram> windowManager;
    static std::unique_ptr<TempFolder> windowManagerHome;
    wxUIActionSimulator simulator;
};

// The body of a simulation test's main: an X server of its own (up before the toolkit opens
// its display; listing the tests needs none), the toolkit, then the tests.
int runOnPrivateDisplay(int argc, char** argv);
