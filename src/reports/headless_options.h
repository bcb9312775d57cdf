#pragma once

#include "reports/report_access.h"
#include "rules/refusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The options of the headless report command:
//   --report=workers|products|detailed-workers|detailed-products|excel-products|changes
//                                       (the headless names of the period reports' table)
//   --from=YYYY-MM-DD --to=YYYY-MM-DD   (both or neither; neither: the previous month)
//   --month=YYYY-MM                     (instead of --from and --to: that whole month)
//   --kind=all|finished|blanks          (default: all, or the role's fixed kind)
//   --out=FILE                          (ending in the report's own .pdf, .xlsx or .csv)
// beside --settings=FILE and the positional database name and server.
namespace reports {

struct HeadlessRequest {
    ReportAction report = ReportAction::Workers;
    QDate from;
    QDate to;
    std::optional<ProductKind> kind;   // as asked; nothing when not given
    QString out;
};

struct ParsedRequest {
    std::optional<HeadlessRequest> request;
    QString error;   // the refusal, in the system's words, when there is no request
};

// Whether the options ask for a headless report (any --report option).
bool asksForHeadlessReport(const QStringList& options);

// The request of the options; `today` gives the default period.
ParsedRequest parseHeadlessRequest(const QStringList& options, const QDate& today);

// The product kind a role gets for a request: the role's fixed kind when it has one
// (a request for another kind is refused: no kind, and the refusal), else the kind
// asked for, else all.
Refusable<std::optional<ProductKind>> effectiveKind(roles::Role role, const std::optional<ProductKind>& asked);

}  // namespace reports
