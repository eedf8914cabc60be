#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Console output as usual, with the best time per iteration of every benchmark kept by its
// function name, so that ratio lines can be printed after the table.
class ratioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const std::string& name = run.run_name.function_name;
                const double time = run.GetAdjustedRealTime();
                const auto found = times.find(name);
                if (found == times.end() || time < found->second) times[name] = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};
