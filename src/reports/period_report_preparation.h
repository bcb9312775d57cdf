#pragma once

#include "reports/report_engine/report_document.h"
#include "reports/report_query.h"
#include "rules/refusal.h"

#include <QDate>

#include <functional>

class Dataset;

// How a printed report of a period is made into its document: the same for the reports
// window, which previews it, and the report command, which writes it to a file.
namespace reports {

struct PeriodReportEntry;

// From `from` (included) to `to` (excluded).
struct ReportPeriod {
    QDate from;
    QDate to;
};

// How the document reaches `use`: once every row is read (a preview, which shows the
// number of pages), or at once on a thread of its own while the rows are read, its
// pages known as they come (a file written page after page: report::writePdf).
enum class Delivery { Whole, AsRowsCome };

// Sets the period on `query` (the entry's statement), reads its rows of that kind into
// the entry's layout under the title with its period and, where the period reaches
// into a closed month, the note saying so, and hands the document, titled as the
// printed title is, to `use` (a preview, a file). The pages are laid out as `use` shows
// or writes them, so a stored value that is no number may be found there as well as in
// the reading: either way the report would drop it from its total, and then the value
// is false and the refusal names the records that carry such a value. Throws DbError
// as reading the rows does.
Refusable<bool> preparePeriodReport(const PeriodReportEntry& entry, Dataset& query, const ReportPeriod& period,
                                    ProductKind kind, const std::function<void(const report::Document&)>& use,
                                    Delivery delivery = Delivery::Whole);

}  // namespace reports
