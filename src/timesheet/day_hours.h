#pragma once

class QDate;
class TDataModule6;

// The day hours recomputation: keeps one day cell of a worker's time sheet row equal
// to the summed hours (`time`) of the worker's records of that date and shift.
namespace day_hours {

// What happens when the worker has no time sheet row for that shift and month.
enum class MissingRow {
    LeaveAlone,   // nothing is written (a deletion in the journal)
    Insert,       // a row is made with only that day's cell set (saving a record)
};

// Sums `time` on the data module's scratch query `Control` and writes the day cell
// (d1 … d31 by the day of month) through its command `H_Tabel_ins`; every value is
// bound. Runs in the caller's transaction when there is one, so a write and its
// recomputation commit together, and holds the row's lock (`lockRow`) until then, so
// the cell ends equal to the sum also when clients save at once. Throws DbError.
void recompute(TDataModule6& dm, int workerId, int shift, const QDate& date, MissingRow missing);

// Makes writers of one time sheet row (worker, shift, month, year) take turns until the
// caller's transaction ends. Outside a transaction it holds nothing.
void lockRow(TDataModule6& dm, int workerId, int shift, int month, int year);
// Makes a writer of the whole month (the rebuild) wait for the row writers of that month
// and keeps new ones out until the caller's transaction ends.
void lockMonth(TDataModule6& dm, int month, int year);

// The summed hours alone (0 when the worker has no record of that date and shift).
int summedHours(TDataModule6& dm, int workerId, int shift, const QDate& date);

}  // namespace day_hours
