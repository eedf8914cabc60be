/*
 * Gives directible objects ids from a file-wide counter. Each update steps their directors, then
 * runs each callback whose director name exists.
 */
#include "render/game_process.h"

namespace {
int processCounter = 0;
}

directibleGameProcessInterface::directibleGameProcessInterface(const std::string& name)
    : processName(name) {
    // The first object built gets 1.
    processId = 1 + processCounter++;
}

directibleGameProcessInterface::~directibleGameProcessInterface() {
    for (auto& entry : directors) delete entry.second;
}

void directibleGameProcessInterface::update() {
    for (auto& entry : directors)
        if (entry.second) entry.second->step();
    for (auto& entry : directorCallbacks) {
        const auto found = directors.find(entry.first);
        if (found != directors.end() && entry.second) entry.second(found->second);
    }
}
