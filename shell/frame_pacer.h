#pragma once

// Paces the frame timer at a period that whole-millisecond timers cannot keep (1/60 s): each
// frame's deadline is the previous deadline plus the period, and each wait runs to the next
// deadline, so the rounding of one wait does not add up over the next ones.
class FramePacer {
public:
    explicit FramePacer(double periodSeconds) : period(periodSeconds) {}

    // Forgets the deadlines: the next tick starts them again from its own time.
    void restart() { deadline = -1.0; }
    // For a tick at now (seconds): moves on to the next deadline and returns the whole
    // milliseconds to wait for it, never fewer than one. A tick that comes more than a period
    // late starts the deadlines again from now instead of ticking at once to catch up.
    int nextWaitMilliseconds(double now);

private:
    double period;
    double deadline = -1.0;
};
