#pragma once

// Leaves what a recording of count frames of side x side pixels leaves: frames whose colours
// move from one to the next, in a loop of at most 60 images (the later frames are links to the
// earlier ones, so a long recording takes little room), so that encoding them takes a while.
void recordMovingFrames(int count, int side);
