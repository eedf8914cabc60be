#pragma once

#include <wx/app.h>

class MainWindow;

// Creates and shows the one main window.
class MyApp : public wxApp {
public:
    ~MyApp() override = default;
    bool OnInit() override;

    MainWindow* mainWindow = nullptr;
};
