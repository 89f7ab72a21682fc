#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// What every benchmark program shares: the default run options and a reporter that keeps each
// repetition's time so the summary can print medians and ratios measured in the same run.
namespace bench {

// Initialises Google Benchmark with five repetitions run in random order unless the arguments say
// otherwise, so a change in the machine's load falls on both sides of a ratio. False on unknown flags.
bool initialise(int argc, char **argv);

// What every benchmark on the two generated stores starts with: takes the store arguments, initialises
// Google Benchmark and makes the two-month and five-year stores when missing. False when any step fails
// (a store that cannot be made is reported on stderr under `program`).
bool prepare(int &argc, char **argv, const char *program);

// Wall clock and thread CPU time of each run timed by hand, in seconds.
struct Samples
{
    std::vector<double> real;
    std::vector<double> cpu;
};

// Runs `work` once, adds its times to `samples` and returns its wall-clock seconds.
double timed(Samples &samples, const std::function<void()> &work);

// The median of `values`; negative when there are none.
double median(std::vector<double> values);

class Recorder final : public benchmark::ConsoleReporter
{
public:
    struct Times
    {
        double real = -1; // seconds per iteration
        double cpu = -1;
    };

    void ReportRuns(const std::vector<Run> &runs) override;

    // Medians over the repetitions; negative when the benchmark did not run.
    Times median(const std::string &name) const;
    // The fastest repetition: the least disturbed by other work on the machine.
    Times fastest(const std::string &name) const;

private:
    std::map<std::string, Samples> m_samples;
};

// "12.3 us", "4.56 ms" or "7.89 s"; "-" for a benchmark that did not run.
std::string duration(double seconds);

// One line of a five-year against two-month summary: the medians of `prefix` + "/5y" and + "/2m", their
// ratio and whether it keeps within `budget`.
void printRatio(const Recorder &r, const std::string &label, const std::string &prefix, double budget);

} // namespace bench
