#include "shell/frame_pacer.h"

#include <algorithm>
#include <cmath>

int FramePacer::nextWaitMilliseconds(double now) {
    deadline = deadline < 0.0 ? now + period : deadline + period;
    if (deadline <= now) deadline = now + period;
    // Rounded up: a timer fires after its wait, never before, so no tick comes early.
    const double wait = std::ceil((deadline - now) * 1000.0);
    return std::max(1, static_cast<int>(wait));
}
