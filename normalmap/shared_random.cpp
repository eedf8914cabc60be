/*
 * Holds the single definition of the generator state the header declares.
 */
#include "normalmap/shared_random.h"

std::uint32_t sharedRandomState = 1000;
