#pragma once

#include <QString>

// The benchmark program also plays the processes whose figures it measures.
namespace bench {

// `piecework_bench --bare-client DATABASE SERVER USER`: the baseline of the start-up
// and memory figures, a bare Qt program that opens the client's ODBC connection,
// shows an empty dialog, prints "login window shown peak_rss_kb=N" and ends.
int runBareClient(int argc, char** argv);

// `piecework_bench --memory`: the client (started as for the benchmarks) with the
// journal, a year's report in its preview and the time sheet open; prints
// "client open peak_rss_kb=N" and ends.
int runMemoryClient();

// `piecework_bench --report-memory DATABASE`: the client writing the report by
// workers of that floor's busiest month as PDF, as the reports window does; prints
// "report written peak_rss_kb=N" and ends.
int runReportMemoryClient(const QString& database);

// The largest resident set the process has had so far, in kilobytes.
long peakResidentKb();

}  // namespace bench
