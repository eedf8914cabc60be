#pragma once

#include <string>

// While it lives, the environment variable name holds value; the earlier setting (or its
// absence) comes back after it. Set it while no other thread reads the environment.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool hadValue_ = false;
    std::string previous_;
};
