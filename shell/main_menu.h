#pragma once

#include <array>
#include <vector>

#include "shell/main_window.h"

// One entry of the main window's menu bar, in the order it is built.
struct MainMenuEntry {
    enum Kind { Item, Separator, Recent, Stock };
    int menu = 0;  // index into mainMenuTitles
    Kind kind = Item;
    const char* text = "";
    const char* help = "";
    void (MainWindow::*handler)(wxCommandEvent&) = nullptr;
    wxMenuItem* MainWindow::*slot = nullptr;
    int stockId = 0;
};

const std::array<const char*, 3>& mainMenuTitles();
const std::vector<MainMenuEntry>& mainMenuEntries();

// The About box's texts besides the name, version and description.
extern const char* const aboutCopyright;
extern const char* const aboutNotice;
extern const char* const aboutWebSite;
