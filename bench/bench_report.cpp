/*
 * Holds the timing helpers that the benchmark programs share. Samples are timed either by hand
 * through timed() or collected by Recorder from Google Benchmark's per-repetition runs.
 * median()/fastest() read those samples back, and duration()/printRatio() format them for the
 * summary. prepare() fixes the startup order: store arguments first, then benchmark flags, then
 * the stores.
 */
#include "bench_report.h"

#include "bench_stores.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace bench {

namespace {

// Thread CPU time, so time spent by other threads is not counted.
double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

double timed(Samples &samples, const std::function<void()> &work)
{
    const double cpu = cpuNow();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    samples.real.push_back(real);
    samples.cpu.push_back(cpuNow() - cpu);
    return real;
}

// Takes a copy, so sorting leaves the caller's values alone. For example, {3, 1, 2} gives 2 and
// {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. An empty input gives -1.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool initialise(int argc, char **argv)
{
    // Both arrays are static because the argument list holds raw pointers into them, which must
    // outlive this call.
    static std::vector<char *> args;
    static std::string defaults[] = {"--benchmark_repetitions=5",
                                     "--benchmark_enable_random_interleaving=true"};
    args.assign(argv, argv + argc);
    // A default is added only when no argument starts with its name up to the '='. A user's
    // --benchmark_repetitions=3 therefore keeps 5 out.
    for (std::string &option : defaults) {
        const std::string name = option.substr(0, option.find('='));
        if (std::none_of(args.begin(), args.end(),
                         [&](const char *a) { return std::strncmp(a, name.c_str(), name.size()) == 0; }))
            args.push_back(option.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

void Recorder::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // Only plain iteration runs are kept, not the aggregates or errored runs. Each run is
        // stored as time per iteration, under its function name, so that all repetitions of one
        // benchmark share one Samples.
        if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
            Samples &samples = m_samples[run.run_name.function_name];
            samples.real.push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
            samples.cpu.push_back(run.cpu_accumulated_time / static_cast<double>(run.iterations));
        }
    }
    // Output still goes to the console as usual.
    ConsoleReporter::ReportRuns(runs);
}

Recorder::Times Recorder::median(const std::string &name) const
{
    const auto it = m_samples.find(name);
    if (it == m_samples.end() || it->second.real.empty())
        return {};
    return {bench::median(it->second.real), bench::median(it->second.cpu)};
}

// The real and CPU minimums may come from different repetitions.
Recorder::Times Recorder::fastest(const std::string &name) const
{
    const auto it = m_samples.find(name);
    if (it == m_samples.end() || it->second.real.empty())
        return {};
    return {*std::min_element(it->second.real.begin(), it->second.real.end()),
            *std::min_element(it->second.cpu.begin(), it->second.cpu.end())};
}

// For example, 0.0000123 prints "12.3 us", 0.00456 prints "4.56 ms", and a negative value prints
// "-".
std::string duration(double seconds)
{
    if (seconds < 0)
        return "-";
    char text[32];
    if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    else if (seconds < 1)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

void printRatio(const Recorder &r, const std::string &label, const std::string &prefix, double budget)
{
    const double y5 = r.median(prefix + "/5y").real;
    const double m1 = r.median(prefix + "/2m").real;
    // A missing five-year run or a zero two-month median is reported as not run, so the division
    // never sees zero.
    if (y5 < 0 || m1 <= 0) {
        std::printf("  %-18s not run\n", label.c_str());
        return;
    }
    std::printf("  %-18s 5y %-10s 2m %-10s %6.2f  %s %.1f\n", label.c_str(), duration(y5).c_str(),
                duration(m1).c_str(), y5 / m1, y5 / m1 <= budget ? "within" : "OVER", budget);
}

bool prepare(int &argc, char **argv, const char *program)
{
    // The store arguments are removed first, so the benchmark library never sees --store-… and
    // refuses it as unknown.
    takeStoreArguments(argc, argv);
    if (!initialise(argc, argv))
        return false;
    try {
        ensureStore(History::TwoMonths);
        ensureStore(History::FiveYears);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return false;
    }
    return true;
}

} // namespace bench
