#pragma once

#include <functional>

class TDataModule6;

namespace timesheet {

// Rebuilds the time sheet of a month from the production records, as one
// transaction: the month's rows of all shifts (overtime included) of workers and
// shifts without records in the month are deleted, and every worker and shift with
// records in the month gets a row with, in each day's column, the summed hours of
// their records of that date (0 for days without records); a row already so is not
// written again, so the change log holds what the rebuild changed. A failure
// anywhere leaves the month as it was. The month is written in one statement;
// `dayDone(day)` is called once it is, with the month's last day.
void rebuildMonth(TDataModule6& dm, int month, int year, const std::function<void(int day)>& dayDone = {});

}  // namespace timesheet
