#pragma once

#include <wx/app.h>

class MainWindow;

// Builds the main window "Velluma" at its screen-fitted size, centred on the screen, and shows it.
MainWindow* openMainWindow();

// Creates and shows the one main window.
class MyApp : public wxApp {
public:
    ~MyApp() override = default;
    bool OnInit() override;

    MainWindow* mainWindow = nullptr;
};
