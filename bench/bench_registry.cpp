#include "bench_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

namespace bench {

namespace {

Options gOptions;

struct PairEntry {
    std::string operation;
    std::string baseline;
};
struct ScaledEntry {
    std::string operation;
    std::string label;
    std::string name;
};
struct Figure {
    std::string name, value, baseline, baselineValue, ratio;
};

std::vector<PairEntry>& pairs() {
    static std::vector<PairEntry> p;
    return p;
}
std::vector<ScaledEntry>& scaled() {
    static std::vector<ScaledEntry> s;
    return s;
}
std::vector<Figure>& figures() {
    static std::vector<Figure> f;
    return f;
}

void registerOne(const std::string& name, Setup setup, Body body, int iterations) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [setup = std::move(setup), body = std::move(body)](benchmark::State& state) {
                                     if (setup)
                                         setup();
                                     for (auto _ : state)
                                         body();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Repetitions(gOptions.repetitions)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
}

// Keeps the median of every benchmark as it is reported.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianMs;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            medianMs[run.run_name.function_name] = seconds * 1000.0;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string formatMs(double ms) {
    char text[32];
    if (ms >= 100)
        std::snprintf(text, sizeof text, "%.0f ms", ms);
    else if (ms >= 1)
        std::snprintf(text, sizeof text, "%.2f ms", ms);
    else
        std::snprintf(text, sizeof text, "%.3f ms", ms);
    return text;
}

// An operation far faster than its baseline reads better as a fraction ("1/53").
std::string formatRatio(double ratio) {
    char text[32];
    if (ratio > 0 && ratio < 0.1)
        std::snprintf(text, sizeof text, "1/%.0f", 1 / ratio);
    else
        std::snprintf(text, sizeof text, ratio >= 10 ? "%.0f" : "%.2f", ratio);
    return text;
}

}  // namespace

const Options& options() { return gOptions; }

bool selected(const std::string& name) {
    if (gOptions.filter.empty())
        return true;
    try {
        return std::regex_search(name, std::regex(gOptions.filter));
    } catch (const std::regex_error&) {
        return true;
    }
}
void setOptions(Options options) { gOptions = std::move(options); }

void addPair(const std::string& operation, Setup setup, Body body, int iterations, const std::string& baseline,
             Setup baselineSetup, Body baselineBody, int baselineIterations) {
    registerOne(operation, std::move(setup), std::move(body), iterations);
    registerOne(baseline, std::move(baselineSetup), std::move(baselineBody),
                baselineIterations > 0 ? baselineIterations : iterations);
    pairs().push_back({operation, baseline});
}

void addBaseline(const std::string& operation, const std::string& baseline, Setup setup, Body body,
                 int iterations) {
    registerOne(baseline, std::move(setup), std::move(body), iterations);
    pairs().push_back({operation, baseline});
}

void addScaled(const std::string& operation, const QString& label, Setup setup, Body body, int iterations) {
    const std::string name = operation + " @" + label.toStdString();
    registerOne(name, std::move(setup), std::move(body), iterations);
    scaled().push_back({operation, label.toStdString(), name});
}

void addFigure(const std::string& name, const std::string& value, const std::string& baseline,
               const std::string& baselineValue, const std::string& ratio) {
    figures().push_back({name, value, baseline, baselineValue, ratio});
}

int runAll(int argc, char** argv) {
    // The repetitions of all benchmarks run in a random order, so that a passing load
    // on the machine falls on an operation and its baseline alike.
    std::vector<char*> arguments(argv, argv + argc);
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(), [](const char* a) {
            return std::strncmp(a, "--benchmark_enable_random_interleaving", 38) == 0;
        }))
        arguments.insert(arguments.begin() + 1, interleaving);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    const auto& m = collector.medianMs;

    std::printf("\n| operation | median | baseline | baseline median | ratio |\n|---|---:|---|---:|---:|\n");
    for (const auto& p : pairs()) {
        auto a = m.find(p.operation), b = m.find(p.baseline);
        if (a == m.end() || b == m.end())
            continue;
        std::printf("| %s | %s | %s | %s | %s |\n", p.operation.c_str(), formatMs(a->second).c_str(),
                    p.baseline.c_str(), formatMs(b->second).c_str(),
                    formatRatio(b->second > 0 ? a->second / b->second : 0).c_str());
    }
    for (const auto& f : figures())
        std::printf("| %s | %s | %s | %s | %s |\n", f.name.c_str(), f.value.c_str(), f.baseline.c_str(),
                    f.baselineValue.c_str(), f.ratio.c_str());

    if (!scaled().empty()) {
        std::vector<std::string> labels;
        std::vector<std::string> operations;
        for (const auto& s : scaled()) {
            if (std::find(labels.begin(), labels.end(), s.label) == labels.end())
                labels.push_back(s.label);
            if (std::find(operations.begin(), operations.end(), s.operation) == operations.end())
                operations.push_back(s.operation);
        }
        std::printf("\n| operation |");
        for (const auto& l : labels)
            std::printf(" %s records |", l.c_str());
        std::printf("\n|---|");
        for (size_t i = 0; i < labels.size(); ++i)
            std::printf("---:|");
        std::printf("\n");
        for (const auto& op : operations) {
            std::printf("| %s |", op.c_str());
            for (const auto& l : labels) {
                auto it = m.find(op + " @" + l);
                std::printf(" %s |", it == m.end() ? "—" : formatMs(it->second).c_str());
            }
            std::printf("\n");
        }
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace bench
