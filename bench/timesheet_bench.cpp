#include "bench_registry.h"
#include "bench_suites.h"

namespace bench {

void registerTimesheetBenchmarks() {}

}  // namespace bench
