#include "bench_registry.h"
#include "bench_suites.h"

namespace bench {

void registerReportBenchmarks() {}

}  // namespace bench
