#pragma once

#include <QDate>
#include <optional>

class Command;
class TDataModule6;

// Writing one production record together with the hours it puts into the time sheet.
namespace record_save {

// The values of a record as the editor saves them.
struct Record {
    int workerId = 0;
    int productId = 0;
    int operationId = 0;
    double price = 0;   // already rounded to 4 decimals
    int quantity = 0;
    int defects = 0;
    int colour = 0;
    int hours = 0;
    QDate date;
    int shift = 1;
};

enum class Outcome {
    Saved,
    Duplicate,    // a record of the same worker, operation, product, date, shift and
                  // colour is there already (or another client saved one meanwhile)
    RecordGone,   // change of a record that another client has deleted meanwhile
    ChangedMeanwhile,   // change of a record that another client has written since the
                        // journal read it (its version is another): nothing written
    MayBeWritten,       // the server's reply to the commit was lost: written or not
    // The server found the price not one the operation's norms give (they changed
    // after the operation was picked).
    PriceNotFromNorms,
};

// The count the save's duplicate check runs: records with the same worker, operation,
// product, date, shift and colour; when `changing`, the record being changed (:id) does
// not count.
QString duplicateCountStatement(bool changing);

// Inserts the record (no `changedId`) or updates record `changedId` through `command`,
// then recomputes the worker's day cell of the time sheet, and, when a change moved the
// record to another worker, date or shift, also the cell it left. All in one
// transaction, which first looks for a duplicate (the record being changed does not
// count): either the record and its hours are both written or nothing is.
// A change checks first that the record's version (its xmin as text) is still
// `seenVersion`, the one the journal read; an empty `seenVersion` takes any version.
// Throws DbError for any other failure.
Outcome save(TDataModule6& dm, Command& command, const Record& record, std::optional<int> changedId,
             const QString& seenVersion = {});

}  // namespace record_save
