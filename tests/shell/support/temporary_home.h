#pragma once

#include <string>

#include "support/scoped_variable.h"
#include "support/temp_folder.h"

// Points HOME and XDG_CONFIG_HOME at a fresh folder (the configuration folder itself is not
// created) and restores both when destroyed.
class TemporaryHome {
public:
    TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    std::string home() const { return folder_.path(); }
    std::string configHome() const { return folder_.file("config"); }
    // The store's file: <configHome>/SHADEVOX_TRAVO_APP.conf.
    std::string configFile() const;

private:
    TempFolder folder_;
    ScopedVariable home_;
    ScopedVariable configHome_;
};
