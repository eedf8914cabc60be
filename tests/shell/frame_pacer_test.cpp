#include "shell/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modules/normal_module.h"

namespace {

// A one-shot timer on a fake clock: each tick comes its wait plus some lateness after the one
// before, and the preview takes its steps at the tick's time.
struct TickRun {
    std::vector<double> tickTimes;
    std::vector<int> steps;
};

TickRun runTicks(const std::vector<double>& lateness, int ticks) {
    FramePacer pacer(1.0 / 60.0);
    SXNormalModule module;
    TickRun run;
    double now = 100.0;
    for (int i = 0; i < ticks; ++i) {
        run.tickTimes.push_back(now);
        run.steps.push_back(module.previewSteps(now));
        now += pacer.nextWaitMilliseconds(now) / 1000.0 + lateness[i % lateness.size()];
    }
    return run;
}

TEST(FramePacer, EveryFrameAdvancesThePreviewOneStepAndTheTicksDoNotDrift) {
    const struct {
        const char* what;
        std::vector<double> lateness;  // seconds, in turn
    } cases[] = {
        {"on time", {0.0}},
        {"a little late", {0.0001}},
        {"up to a millisecond and a half late", {0.0, 0.0015, 0.0007, 0.0012, 0.0003}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int ticks = 600;
        const TickRun run = runTicks(c.lateness, ticks);
        for (int i = 0; i < ticks; ++i) ASSERT_EQ(run.steps[i], 1) << "frame " << i;
        // Ten seconds of ticks, whatever the rounding of each wait.
        const double elapsed = run.tickTimes.back() - run.tickTimes.front();
        EXPECT_NEAR(elapsed, (ticks - 1) / 60.0, 0.0025);
    }
}

TEST(FramePacer, ALateTickStartsTheDeadlinesAgainInsteadOfCatchingUp) {
    FramePacer pacer(1.0 / 60.0);
    EXPECT_EQ(pacer.nextWaitMilliseconds(10.0), 17);
    // The tick for 10 + 1/60 comes 50 ms late: the next one is a whole period away.
    EXPECT_EQ(pacer.nextWaitMilliseconds(10.0 + 1.0 / 60.0 + 0.05), 17);
    // A tick almost a period late waits for the deadline just ahead: at least a millisecond.
    const double restarted = 10.0 + 2.0 / 60.0 + 0.05;
    EXPECT_EQ(pacer.nextWaitMilliseconds(restarted + 1.0 / 60.0 - 0.0001), 1);
    pacer.restart();
    EXPECT_EQ(pacer.nextWaitMilliseconds(20.0), 17);
}

}  // namespace
