// Runs the client's hot paths against their baselines on a generated floor and prints
// one table of medians and ratios. See scripts/bench.
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "floor_periods.h"
#include "process_figures.h"

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <cstring>

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, because that is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* mode = argc > 1 ? argv[1] : "";
    // This mode returns before any QApplication exists, so none of the set-up below runs in its
    // process.
    if (std::strcmp(mode, "--bare-client") == 0)
        return bench::runBareClient(argc, argv);
    QApplication application(argc, argv);

    bench::Options options;
    options.host = qEnvironmentVariable("PIECEWORK_PGHOST");
    options.user = qEnvironmentVariable("PIECEWORK_PGUSER");
    options.database = qEnvironmentVariable("PIECEWORK_BENCH_DB", QStringLiteral("bench"));
    // "bench_10k:10k,bench_100k:100k"
    for (const QString& entry : qEnvironmentVariable("PIECEWORK_BENCH_SCALE").split(u',', Qt::SkipEmptyParts))
        options.scaleDatabases.push_back({entry.section(u':', 0, 0), entry.section(u':', 1)});
    // The argument stays in argv, so runAll hands the same filter to the library; if it is
    // repeated, the last one is kept here.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0)
            options.filter = argv[i] + 19;
    options.repetitions = qEnvironmentVariableIntValue("PIECEWORK_BENCH_REPETITIONS");
    // An unset or non-numeric variable reads as 0 and so gives 5 as well.
    if (options.repetitions <= 0)
        options.repetitions = 5;
    if (options.host.isEmpty() || options.user.isEmpty()) {
        std::fprintf(stderr, "PIECEWORK_PGHOST and PIECEWORK_PGUSER must name the server (run scripts/bench)\n");
        return 1;
    }
    // startProgram reads the host, user and database from these options, and registration reads
    // the repetitions, so they are stored first.
    bench::setOptions(options);

    const QString exports = QDir::temp().filePath(QStringLiteral("piecework-bench-exports"));
    QDir().mkpath(exports);
    bench::startProgram(exports);
    if (std::strcmp(mode, "--memory") == 0)
        return bench::runMemoryClient();
    if (std::strcmp(mode, "--report-memory") == 0 && argc > 2)
        return bench::runReportMemoryClient(QString::fromLocal8Bit(argv[2]));
    // busiestVolumes is given no database, so the connection is switched to each floor before it
    // is described.
    for (const auto& [database, label] : options.scaleDatabases) {
        bench::useDatabase(database);
        bench::describeFloor(label, bench::busiestVolumes());
    }
    // Back to the main floor before registration, during which some figures are already measured.
    bench::useDatabase(options.database);
    bench::registerSuites();
    return bench::runAll(argc, argv);
}
