#pragma once

#include "reports/report_engine/compact_rows.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <memory>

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

// How a report's statement is cut into stretches that come one after the other in
// its order: by the key its rows are sorted by first (`key`, a worker's name or a
// product's name), each stretch the records of a set of ids (`id`) of the production
// records, reached by `join` from accounts_dep.smena. `rowIds`: the columns of the
// production records whose values decide the report's row (its names are theirs), so
// that their different values bound the rows a stretch gives. Empty: never cut.
struct ReadStretch {
    QString key;
    QString id;
    QString join;
    QString rowIds;
    bool isEmpty() const { return key.isEmpty(); }
};
// The reports sorted by the worker's name, and those sorted by the product's name.
ReadStretch byWorker();
ReadStretch byProduct();

// The statements that reading the query's rows sends, in their order, with their
// parameters: planned now through the query's connection as fetchReportRows plans
// them (for the benchmarks' plain client, which runs the same statements).
QStringList readStatements(const Dataset& query);

// The largest result (bytes, as the planner expects it) read by the plain statement
// and the most rows of one stretch; 0 for the defaults. For the tests,
// which read their small floors in stretches so.
void setReadLimits(double largestPlainResultBytes, int rowsPerStretch);

// The query's result rows of that kind, read straight into the compact rows of a
// printed report (the statement and parameters of the query, whose own rows stay
// closed): a report of a year holds many rows, and this holds them in a fraction of
// the space. A result the planner expects to be small comes by the plain statement
// (which may get a parallel plan). A large one comes in stretches, one plain
// statement each (so each may run on several server processes too), whose rows
// are bounded, so that the driver, which holds a plain statement's whole result,
// never holds more than a stretch; all of them read in one snapshot, so they give
// exactly the rows and the order of the one statement. Where the stretches cannot
// be cut so, a cursor reads it a chunk at a time. Throws DbError as opening the
// query does.
//
// `arrived`, when given, is told of the rows as they come: first when the rows are
// made (none read yet), then every few hundred rows and after each statement, so
// that pages can be laid out and written while the rest is read.
using RowsArrived = std::function<void(const std::shared_ptr<report::CompactRows>&)>;
std::shared_ptr<report::CompactRows> fetchReportRows(const Dataset& query, ProductKind kind,
                                                     const RowsArrived& arrived = {});

}  // namespace reports
