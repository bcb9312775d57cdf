#pragma once

#include <functional>

class TDataModule6;

namespace timesheet {

// Rebuilds the time sheet of a month from the production records, as one
// transaction: the month's rows of all shifts (overtime included) are deleted, then
// every worker and shift with records in the month gets a row with, in each day's
// column, the summed hours of their records of that date (0 for days without
// records). A failure anywhere leaves the month as it was. The month is written in
// one statement; `dayDone(day)` is called once it is, with the month's last day.
void rebuildMonth(TDataModule6& dm, int month, int year, const std::function<void(int day)>& dayDone = {});

}  // namespace timesheet
