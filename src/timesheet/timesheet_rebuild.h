#pragma once

#include <functional>

class TDataModule6;

namespace timesheet {

// Rebuilds the time sheet of a month from the production records, as one
// transaction: the month's rows of all shifts (overtime included) are deleted, then
// day by day every worker and shift with records on that date gets the summed hours
// of those records in the day's column (a new row for the first such day; the other
// days of a new row stay 0). A failure anywhere leaves the month as it was.
// `dayDone(day)` is called after each day is written.
void rebuildMonth(TDataModule6& dm, int month, int year, const std::function<void(int day)>& dayDone = {});

}  // namespace timesheet
