#pragma once

// Saves count recording frames of side x side pixels whose colours move from frame to frame, as
// an animation's do, so that encoding them takes a while.
void recordMovingFrames(int count, int side);
