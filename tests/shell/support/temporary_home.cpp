#include "support/temporary_home.h"

#include <cstdlib>

#include "platform/paths.h"

namespace {

bool saveVariable(const char* name, std::string& value) {
    const char* current = std::getenv(name);
    if (current) value = current;
    return current != nullptr;
}

void restoreVariable(const char* name, bool had, const std::string& value) {
    if (had)
        setenv(name, value.c_str(), 1);
    else
        unsetenv(name);
}

}  // namespace

TemporaryHome::TemporaryHome() {
    hadHome_ = saveVariable("HOME", oldHome_);
    hadConfigHome_ = saveVariable("XDG_CONFIG_HOME", oldConfigHome_);
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
}

TemporaryHome::~TemporaryHome() {
    restoreVariable("HOME", hadHome_, oldHome_);
    restoreVariable("XDG_CONFIG_HOME", hadConfigHome_, oldConfigHome_);
}

std::string TemporaryHome::configFile() const {
    return platform::joinPath(configHome(), "SHADEVOX_TRAVO_APP.conf");
}
