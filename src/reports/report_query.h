#pragma once

#include <QDate>

class Dataset;

// What every period report query shares: the period parameters and the product
// kind filter on its result rows.
namespace reports {

// The entries of "Вид продукции", in their order on the reports window.
enum class ProductKind { All = 0, Finished = 1, Blanks = 2 };

// The period from `from` (included) to `to` (excluded): the date-time parameters
// data1 and data2 at the start of each day, whatever time the caller's dates carry.
void setReportPeriod(Dataset& query, const QDate& from, const QDate& to);

// Keeps only the result rows of that kind (by their naimen column), so that every
// total of the report covers the kept rows only; All switches the filter off.
void applyProductKind(Dataset& query, ProductKind kind);

}  // namespace reports
