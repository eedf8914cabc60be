/*
 * Sends debug text to an installed sink or, with none set, to standard error; one mutex serializes
 * both output and sink changes.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex sinkMutex;
DebugSink& currentSink() {
    static DebugSink sink;
    return sink;
}

}  // namespace

void debugOutput(const std::string& text) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    // The sink runs with the mutex held, so it must not call debugOutput or setDebugSink.
    if (currentSink()) {
        currentSink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void setDebugSink(DebugSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    currentSink() = std::move(sink);
}

}  // namespace platform
