#pragma once

#include <QString>
#include <functional>

class Dataset;

namespace timesheet {

// Writes the open per-person month query (fio, sd1 … sd31) into a new workbook on
// sheet 1: the month and year, the column titles, then a row per person with the
// hours of each day (0 where there are none) and the total. `rowsWritten(n, total)`
// is called before the first row and after each one. Returns false when no
// workbook could be opened (the message has been shown).
bool exportMonth(const Dataset& month, const QString& monthName, const QString& yearText,
                 const std::function<void(int written, int total)>& rowsWritten);

}  // namespace timesheet
