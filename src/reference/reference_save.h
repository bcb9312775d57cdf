#pragma once

#include "core/connection.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QDialog;

// The save of a reference editor (worker, product, operation type, operation): the
// check that the changed row is still the one the window read, the duplicate check and
// the write, in one transaction.
namespace reference_save {

enum class Outcome {
    Saved,
    Duplicate,          // another row already has the name or the key (checked, or
                        // refused by the server's unique index a moment later)
    ChangedMeanwhile,   // the row was written by another client since the list read it
    DeletedMeanwhile,   // the row is gone since the list read it
    MayBeWritten,       // the server's reply to the commit was lost: written or not
};

// A change of an existing row: `lockStatement` locks it and gives its version
// (":id" bound to `id`; one column, the row's xmin as text, no row once it is gone),
// `seenVersion` the version the list read with the row.
struct Change {
    QString lockStatement;
    QVariant id;
    QString seenVersion;
};

struct Save {
    QString duplicateCount;      // counts rows like the one written (column 1); empty: none
    SqlParams duplicateParams;
    std::optional<Change> change;    // none for an addition
    std::function<void()> write;     // the statements that write, inside the transaction
};

// Runs `save` in one transaction: nothing is written unless every check passes.
// Throws DbError for any failure it has no outcome for.
Outcome save(Connection& db, const Save& save);

// What the editor does after `save`: stays open after a duplicate (with `duplicate`
// said); otherwise closes (accepted when saved), says why nothing or maybe something
// was written, and runs `reread` so its list shows what the database holds.
void conclude(QDialog& editor, Outcome outcome, const QString& duplicate, const std::function<void()>& reread);

}  // namespace reference_save
