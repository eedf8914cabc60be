#pragma once

#include <cstdint>

// State of the process-wide linear congruential generator (x * 214013 + 2531011):
// 1000 at load, reseeded by each game, advanced only by the ambient-occlusion computation.
extern std::uint32_t sharedRandomState;
