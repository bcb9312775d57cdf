#pragma once

#include <QDate>

#include <string>

// The periods of the floor the benchmarks work on: the busiest ones, the worst case
// of every operation that reads a period.
namespace bench {

struct Month {
    int month = 0;
    int year = 0;
    QDate first() const { return QDate(year, month, 1); }
    QDate next() const { return first().addMonths(1); }
};

// The month with the most production records.
Month busiestMonth();
// The calendar year with the most production records.
int busiestYear();
// What the busiest day and the busiest month hold ("2,924 / 44,008").
std::string busiestVolumes();

}  // namespace bench
