#pragma once

#include "history/change_log.h"
#include "history/floor_names.h"
#include "reports/report_engine/report.h"

#include <QTextStream>
#include <memory>
#include <vector>

class Connection;

// The printed change log: A4 landscape, one group per change (when, who, which row,
// whom it concerns) and under it one line per changed column with its old and new
// value, so that a long change never runs off its line.
namespace history {

// The report's rows: one per changed column of each change.
std::unique_ptr<report::RowList> reportRows(const std::vector<Change>& changes, const FloorNames& names);

// The layout with its title for the period.
report::Report changeReport(const QDate& from, const QDate& to);

// Reads the period's changes and writes them to `out`: a text file when its name ends
// in ".csv", else a PDF. False with the reason written to `errors` when the file
// could not be written.
bool writeChangeReport(Connection& connection, const ChangeFilter& filter, const QString& out, QTextStream& errors);

}  // namespace history
