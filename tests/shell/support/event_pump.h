#pragma once

// One turn of the GUI event loop: dispatches at most `limit` pending events, then wx's own
// queued events and one idle pass. Unlike wxYield it returns even while views repaint faster
// than they draw.
void pumpEvents(int limit = 64);
