/*
 * Forwards one tagged line to the platform's debugger output.
 */
#include "normalmap/debug_print.h"

#include "platform/debug_output.h"

void debugPrint(const std::string& tag, const std::string& message) {
    platform::debugOutput(tag + "-" + message + "\n");
}
