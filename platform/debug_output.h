#pragma once

#include <functional>
#include <string>

namespace platform {

using DebugSink = std::function<void(const std::string&)>;

// Sends text to the debugger channel: standard error unless a sink is installed.
void debugOutput(const std::string& text);
// Installs a sink (tests capture the lines); an empty sink restores standard error.
void setDebugSink(DebugSink sink);

}  // namespace platform
