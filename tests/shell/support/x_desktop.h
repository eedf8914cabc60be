#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/child_program.h"

typedef struct _XDisplay Display;

// Starts an Xvfb of 1280 x 1024 on the first free display and returns its name (":N"); empty
// when none came up.
std::string startXServer(ChildProgram& server);

// Starts openbox on the display with the given environment and waits until it has taken the
// display; false when it did not within the limit.
bool startOpenbox(ChildProgram& manager, Display* display,
                  const std::vector<std::string>& environment,
                  std::chrono::seconds limit = std::chrono::seconds(30));
