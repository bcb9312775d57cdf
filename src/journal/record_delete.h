#pragma once

class TDataModule6;

// Deleting one production record together with the hours it leaves in the time sheet.
namespace record_delete {

// Deletes record `id` through the data module's scratch command `DelSmena` and sets
// the day cell of the record's own worker, date and shift to the hours that remain
// (no row is made where the worker has none). Both in one transaction. The record is
// locked first and then its time sheet row, before anything is written: the order every
// writer keeps, so a deletion and a save take turns instead of deadlocking. False when another
// client had already deleted the record. Throws DbError.
bool deleteRecord(TDataModule6& dm, int id);

}  // namespace record_delete
