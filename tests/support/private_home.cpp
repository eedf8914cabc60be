/*
 * Keeps one process-wide TempFolder as HOME and points XDG_CONFIG_HOME at its ".config" subfolder,
 * which is created first.
 */
#include "support/private_home.h"

#include <cstdlib>
#include <filesystem>

const TempFolder& privateHome() {
    // Created on first call and destroyed at process exit.
    static const TempFolder home;
    return home;
}

void usePrivateHome() {
    const TempFolder& home = privateHome();
    std::error_code error;
    // A failure here is ignored; only the variables are set.
    std::filesystem::create_directories(home.file(".config"), error);
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file(".config").c_str(), 1);
}
