/*
 * Records the variable's current value, or that it was unset, and restores exactly that state on
 * destruction.
 */
#include "support/scoped_variable.h"

#include <cstdlib>

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* current = std::getenv(name)) {
        hadValue_ = true;
        // Copied because the buffer that getenv returns may change once setenv runs.
        previous_ = current;
    }
    setenv(name, value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
    if (hadValue_)
        setenv(name_, previous_.c_str(), 1);
    else
        unsetenv(name_);
}
