#pragma once

#include "reports/report_engine/report_document.h"
#include "reports/report_query.h"
#include "rules/refusal.h"

#include <QDate>

#include <optional>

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

// Sets the period on `query` (the entry's statement), reads its rows of that kind into
// the entry's layout under the title with its period and, where the period reaches
// into a closed month, the note saying so, and gives the document, titled as the
// printed title is. When a stored value is no number the report would drop it from its
// total: then there is no document but the refusal, which names the records that carry
// such a value. Throws DbError as reading the rows does.
Refusable<std::optional<report::Document>> preparePeriodReport(const PeriodReportEntry& entry, Dataset& query,
                                                                const ReportPeriod& period, ProductKind kind);

}  // namespace reports
