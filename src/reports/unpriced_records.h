#pragma once

#include <QDate>
#include <QString>

class Connection;

// Records stored before the server held prices to finite numbers may still carry a
// price that is no number (NaN, an infinity); a report over them is refused, and the
// refusal names them, so that the owner knows which rows to mend.
namespace reports {

// `reason` (what the report found) followed by the records of the period from `from`
// (included) to `to` (excluded) whose price is no number: the first few by date, each
// with its id, date, shift and worker, and how many more there are. Only `reason` when
// there is none or they cannot be read.
QString refusalNamingRecords(Connection& db, const QDate& from, const QDate& to, const QString& reason);

}  // namespace reports
