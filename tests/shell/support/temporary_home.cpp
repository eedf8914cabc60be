/*
 * Gives each test its own HOME and configuration folder, and restores both variables through
 * scoped variables.
 */
#include "support/temporary_home.h"

#include "platform/paths.h"

TemporaryHome::TemporaryHome()
    : home_("HOME", folder_.path()), configHome_("XDG_CONFIG_HOME", folder_.file("config")) {}

std::string TemporaryHome::configFile() const {
    return platform::joinPath(configHome(), "SHADEVOX_TRAVO_APP.conf");
}
