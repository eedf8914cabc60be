#pragma once

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/image.h>

#include <chrono>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <string>

#include "support/private_home.h"
#include "support/scripted_port.h"
#include "support/temp_folder.h"

class MainWindow;
class WinBaseGLPanel;
class wxButton;

// Same size, type and every element.
bool sameMatrix(const cv::Mat& a, const cv::Mat& b);

// A main window under test: the process's home (see private_home.h) with a fresh configuration
// that names a feed on the loopback address where nothing listens, the scripted port, and a fresh
// engine.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Dispatches one event (or waits a little), then the queued calls and idle handling.
    void pumpOnce();
    // Runs event-loop turns until done() holds; false when it never did within the limit. A
    // time limit, not a count of turns: a busy machine (or a window manager still starting) can
    // take long to show a window.
    bool pumpUntil(const std::function<bool()>& done,
                   std::chrono::seconds limit = std::chrono::seconds(30));
    // Asks the view for count more frames, one after the other, and waits until it drew them.
    bool pumpFrames(WinBaseGLPanel* view, int count = 3);
    // The view's last frame, read from its front buffer.
    wxImage readView(WinBaseGLPanel* view);
    // Saves the frame as artefacts/<name>.png under the working folder; returns the path.
    std::string saveArtefact(const wxImage& image, const std::string& name);

    // A sprite: an opaque disc of the given colour on a transparent square.
    std::string writeSprite(const std::string& name, int size, unsigned char r = 220,
                            unsigned char g = 140, unsigned char b = 60);
    // Creates a project through the start screen's create request (dialog clicked through);
    // returns its folder (ending in ".NormProj").
    std::string createThroughStartScreen(const std::string& folder, const std::string& sprite);
    // Creates and opens a project through the window's commands; empty when that failed.
    std::string makeProject(const std::string& name, int spriteSize = 64);
    // Shows the editor page and waits for its module and a few frames.
    bool openEditor();
    // Clicks a button of a dialog as the user would.
    static void click(wxButton* button);
    // Sends a menu command to the window.
    void runMenu(int id);
    // The id of the first menu item whose label (without mnemonic) is the text.
    int menuId(const wxString& label);

    std::unique_ptr<wxEventLoopBase> eventLoop;
    std::unique_ptr<wxEventLoopActivator> activator;
    const TempFolder& home = privateHome();
    TempFolder work;
    ScriptedPort port;
    MainWindow* window = nullptr;
};
