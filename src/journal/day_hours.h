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
// bound. The insert variant is one statement, so a row is never made twice. Runs in
// the caller's transaction when there is one, so a write and its recomputation can
// commit together. Throws DbError.
void recompute(TDataModule6& dm, int workerId, int shift, const QDate& date, MissingRow missing);

// The summed hours alone (0 when the worker has no record of that date and shift).
int summedHours(TDataModule6& dm, int workerId, int shift, const QDate& date);

}  // namespace day_hours
