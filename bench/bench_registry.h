#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Benchmarks come in pairs: an operation of the client and its baseline, measured on
// the same database in the same run, so the table can show their ratio. Scaling
// benchmarks are one operation measured on databases of growing size.
namespace bench {

struct Options {
    QString host;
    QString user;
    QString database;                       // the main floor
    std::vector<std::pair<QString, QString>> scaleDatabases;   // database, label ("10k")
    int repetitions = 5;
    std::string filter;                     // --benchmark_filter, empty for all
};

// Whether a benchmark or figure of that name is to run under --benchmark_filter.
bool selected(const std::string& name);

const Options& options();
void setOptions(Options options);

using Body = std::function<void()>;
// Runs before the timed loop of a benchmark (connecting, preparing a copy of a month).
using Setup = std::function<void()>;

// One operation and its baseline; each body is one iteration. A slow baseline may
// run fewer iterations (0: as many as the operation).
void addPair(const std::string& operation, Setup setup, Body body, int iterations,
             const std::string& baseline, Setup baselineSetup, Body baselineBody, int baselineIterations = 0);

// A further baseline of an operation already added with addPair: one more line of
// the table, the operation's median against this one.
void addBaseline(const std::string& operation, const std::string& baseline, Setup setup, Body body,
                 int iterations);

// One operation at one database size, for the scaling table.
void addScaled(const std::string& operation, const QString& label, Setup setup, Body body, int iterations);

// A figure measured outside Google Benchmark (start-up, memory), printed in the table.
void addFigure(const std::string& name, const std::string& value, const std::string& baseline,
               const std::string& baselineValue, const std::string& ratio);

// Runs every registered benchmark and prints the benchmark's own output, then the
// summary tables (Markdown).
int runAll(int argc, char** argv);

}  // namespace bench
