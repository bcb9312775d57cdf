/*
 * Collects benchmarks and figures, has Google Benchmark run them, and joins the medians by name
 * into Markdown tables. Operations, baselines and scaled runs all register through registerOne and
 * leave an entry beside it; runAll rebuilds the same names from those entries to look up what
 * MedianCollector stored. The options must be set first, since registerOne reads the repetitions
 * at once. An operation must be added before a baseline that takes over its iteration count.
 */
#include "bench_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

namespace bench {

namespace {

// Read at registration for the repetitions and by selected for the filter, so a later setOptions
// does not alter benchmarks already registered.
Options gOptions;

struct OperationEntry {
    std::string operation;
    Goal goal;
};
struct BaselineEntry {
    std::string operation;
    Client client;
    std::string baseline;
};
// The name is the full registered one, such as "save @10k", while operation and label are kept
// apart to form the row and the column of the scaling table.
struct ScaledEntry {
    std::string operation;
    std::string label;
    std::string name;
};
struct Figure {
    std::string name, value, baseline, baselineValue, ratio;
};

// Entries stay in the order they were added, which gives the rows of the table their order even
// though the repetitions run interleaved. The vector is built on the first call, so it exists
// whenever something registers.
std::vector<OperationEntry>& operations() {
    static std::vector<OperationEntry> o;
    return o;
}
std::vector<BaselineEntry>& baselines() {
    static std::vector<BaselineEntry> b;
    return b;
}
std::vector<std::pair<std::string, std::string>>& floorVolumes() {
    static std::vector<std::pair<std::string, std::string>> v;
    return v;
}
std::vector<ScaledEntry>& scaled() {
    static std::vector<ScaledEntry> s;
    return s;
}
std::vector<Figure>& figures() {
    static std::vector<Figure> f;
    return f;
}

std::map<std::string, int>& iterationCounts() {
    static std::map<std::string, int> counts;
    return counts;
}
// A name never registered gives 0, because operator[] inserts a zero for it; addBaseline turns
// that into one iteration.
int iterationsOf(const std::string& name) { return iterationCounts()[name]; }

// The iteration count is fixed, so the library does not call the function extra times to find one.
// Times are wall-clock, which includes the waiting for the database server that CPU time would
// leave out.
void registerOne(const std::string& name, Setup setup, Body body, int iterations) {
    iterationCounts()[name] = iterations;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [setup = std::move(setup), body = std::move(body)](benchmark::State& state) {
                                     // Runs once per repetition and outside the timed loop, so it
                                     // can restore whatever state the body changed. An empty setup
                                     // is allowed.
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

    // Only the median aggregate is kept; everything is still passed on to the console reporter, so
    // the normal output stays complete.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name != "median")
                continue;
            // The adjusted time is in the benchmark's own unit, so dividing by the multiplier
            // gives seconds: 12.5 in milliseconds becomes 0.0125 s and is stored as 12.5. The key
            // is the bare function name, without the suffixes the library adds for iterations and
            // repetitions, so it equals the registered name.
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
    // A ratio of 0.02 prints as "1/50", 0.5 as "0.50" and 12.3 as "12". The test for a positive
    // ratio keeps 0 out of the division.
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
    // The filter is searched for anywhere in the name, not matched against the whole of it. A
    // filter that is not a valid expression selects everything here.
    try {
        return std::regex_search(name, std::regex(gOptions.filter));
    } catch (const std::regex_error&) {
        return true;
    }
}
void setOptions(Options options) { gOptions = std::move(options); }

void addOperation(const std::string& operation, Setup setup, Body body, int iterations, Goal goal) {
    registerOne(operation, std::move(setup), std::move(body), iterations);
    operations().push_back({operation, goal});
}

void addBaseline(const std::string& operation, Client client, const std::string& baseline, Setup setup, Body body,
                 int iterations) {
    // Taking the operation's count works only if the operation is already registered; otherwise
    // the count is 0 and the baseline runs once.
    if (iterations <= 0)
        iterations = iterationsOf(operation);
    // Named after its operation too, so that --benchmark_filter keeps the two together.
    registerOne(operation + " | " + baseline, std::move(setup), std::move(body), iterations > 0 ? iterations : 1);
    baselines().push_back({operation, client, baseline});
}

void describeFloor(const QString& label, const std::string& volumes) {
    floorVolumes().push_back({label.toStdString(), volumes});
}

void addScaled(const std::string& operation, const QString& label, Setup setup, Body body, int iterations) {
    // runAll builds this same "operation @label" text to find the median, so both places must
    // change together.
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
    // The library takes writable char pointers, hence an array and not a literal. It goes in after
    // the program name, and only if the caller has not given the flag: comparing the 38 characters
    // before the equals sign also respects an explicit "=false".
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

    // Null means that the benchmark reported no median, for instance because the filter left it
    // out; callers then skip the row or show a dash.
    const auto median = [&m](const std::string& name) -> const double* {
        const auto it = m.find(name);
        return it == m.end() ? nullptr : &it->second;
    };
    const auto baselineOf = [](const std::string& operation, Client client) {
        std::vector<const BaselineEntry*> found;
        for (const auto& b : baselines())
            if (b.operation == operation && b.client == client)
                found.push_back(&b);
        return found;
    };
    std::printf("\n| operation | median | libpq (same process) | ratio | goal | met | in the client's connection | ratio |\n"
                "|---|---:|---:|---:|---|---|---:|---:|\n");
    for (const auto& o : operations()) {
        const double* own = median(o.operation);
        if (!own)
            continue;
        std::string plainMs = "—", plainRatio = "—", goal = "—", met = "";
        // If several plain baselines have a median, the last one added fills these columns. With a
        // ratio goal of 2, a baseline of 10 ms and an operation of 30 ms, the limit is 20 ms: the
        // ratio shows "3.00" and the verdict "no: 1.50× the goal".
        for (const BaselineEntry* b : baselineOf(o.operation, Client::Plain))
            if (const double* base = median(b->operation + " | " + b->baseline)) {
                plainMs = formatMs(*base);
                plainRatio = formatRatio(*own / *base);
                if (o.goal.ratio > 0) {
                    goal = "≤" + formatRatio(o.goal.ratio) + "× libpq";
                    met = *own <= o.goal.ratio * *base ? "yes" : "no: " + formatRatio(*own / (o.goal.ratio * *base)) + "× the goal";
                }
            }
        if (o.goal.ms > 0) {
            goal = (o.goal.ratio > 0 ? goal + ", " : std::string()) + "≤" + formatMs(o.goal.ms);
            const bool inTime = *own <= o.goal.ms;
            // Both goals must hold for a "yes": a ratio goal already missed keeps its message,
            // while one that was met can still be overturned by the time limit.
            if (met.empty() || met == "yes")
                met = inTime ? "yes" : "no: " + formatRatio(*own / o.goal.ms) + "× the goal";
        }
        const auto inConnection = baselineOf(o.operation, Client::Connection);
        std::string connectionMs = "—", connectionRatio = "—";
        // Only the first connection baseline added is used for this column; the table after this
        // one lists every baseline that has a median.
        if (!inConnection.empty())
            if (const double* base = median(o.operation + " | " + inConnection.front()->baseline)) {
                connectionMs = formatMs(*base);
                connectionRatio = formatRatio(*own / *base);
            }
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", o.operation.c_str(), formatMs(*own).c_str(),
                    plainMs.c_str(), plainRatio.c_str(), goal.c_str(), met.c_str(), connectionMs.c_str(),
                    connectionRatio.c_str());
    }

    std::printf("\n| baseline | of | median |\n|---|---|---:|\n");
    for (const auto& b : baselines())
        if (const double* base = median(b.operation + " | " + b.baseline))
            std::printf("| %s | %s | %s |\n", b.baseline.c_str(), b.operation.c_str(), formatMs(*base).c_str());

    if (!figures().empty()) {
        std::printf("\n| figure | value | baseline | baseline value | ratio |\n|---|---:|---|---:|---:|\n");
        for (const auto& f : figures())
            std::printf("| %s | %s | %s | %s | %s |\n", f.name.c_str(), f.value.c_str(), f.baseline.c_str(),
                        f.baselineValue.c_str(), f.ratio.c_str());
    }

    if (!scaled().empty()) {
        // Rows and columns follow the first appearance of each operation and label, so the floors
        // should be registered in the order they are to be read.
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
        std::printf("\n| busiest day / month |");
        for (const auto& l : labels) {
            std::string volumes = "—";
            for (const auto& [label, v] : floorVolumes())
                if (label == l)
                    volumes = v;
            std::printf(" %s |", volumes.c_str());
        }
        std::printf("\n");
        for (const auto& op : operations) {
            std::printf("| %s |", op.c_str());
            for (const auto& l : labels) {
                // An operation need not have been measured on every floor; a missing combination
                // prints a dash and keeps the columns aligned.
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
