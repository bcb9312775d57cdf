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

// What an operation is held to: at most `ratio` times its plain-client baseline, or at most
// `ms` milliseconds (0: no such goal).
struct Goal {
    double ratio = 0;
    double ms = 0;
};

// Who does the baseline's work: a plain client, libpq in this process on a
// connection of its own (the physical floor the program is measured against), or
// the program's own ODBC connection with nothing of the client around the
// statements (which pays the same driver costs; kept as a second column).
enum class Client { Plain, Connection };

// An operation of the client; each body is one iteration.
void addOperation(const std::string& operation, Setup setup, Body body, int iterations, Goal goal = {});

// A baseline of an operation added before: the same work, by `client`. A slow
// baseline may run fewer iterations (0: as many as the operation).
void addBaseline(const std::string& operation, Client client, const std::string& baseline, Setup setup, Body body,
                 int iterations = 0);

// One operation at one database size, for the scaling table; `label` names the
// floor ("1M"), `volumes` what its busiest day and month hold.
void addScaled(const std::string& operation, const QString& label, Setup setup, Body body, int iterations);
void describeFloor(const QString& label, const std::string& volumes);

// A figure measured outside Google Benchmark (start-up, memory), printed in the table.
void addFigure(const std::string& name, const std::string& value, const std::string& baseline,
               const std::string& baselineValue, const std::string& ratio);

// Runs every registered benchmark and prints the benchmark's own output, then the
// summary tables (Markdown).
int runAll(int argc, char** argv);

}  // namespace bench
