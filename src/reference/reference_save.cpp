#include "reference/reference_save.h"

#include "core/db_error.h"
#include "core/message_box.h"
#include "core/save_messages.h"

#include <QDialog>
#include <QSqlQuery>

namespace reference_save {

namespace {

Outcome write(Connection& db, const Save& save) {
    Transaction transaction(db);
    // The row is locked before anything is checked, so no other client writes it
    // between the check and this save's write.
    if (save.change) {
        QSqlQuery row = db.exec(save.change->lockStatement, {{QStringLiteral("id"), save.change->id}},
                                QStringLiteral("Проверка записи перед изменением"));
        if (!row.next())
            return Outcome::DeletedMeanwhile;
        if (row.value(0).toString() != save.change->seenVersion)
            return Outcome::ChangedMeanwhile;
    }
    if (!save.duplicateCount.isEmpty()) {
        QSqlQuery count = db.exec(save.duplicateCount, save.duplicateParams, QStringLiteral("Проверка на повтор"));
        if (count.next() && count.value(0).toInt() > 0)
            return Outcome::Duplicate;
    }
    save.write();
    transaction.commit();
    return Outcome::Saved;
}

}  // namespace

Outcome save(Connection& db, const Save& save) {
    try {
        return write(db, save);
    } catch (const DbError& e) {
        // Another client wrote the same name between the check and the write; the
        // transaction has rolled back by now.
        if (e.isUniqueViolation())
            return Outcome::Duplicate;
        if (e.mayHaveBeenDone())
            return Outcome::MayBeWritten;
        throw;
    }
}

void conclude(QDialog& editor, Outcome outcome, const QString& duplicate, const std::function<void()>& reread) {
    switch (outcome) {
    case Outcome::Duplicate:
        msg::error(duplicate);
        return;
    case Outcome::Saved:
        editor.accept();
        break;
    case Outcome::ChangedMeanwhile:
        msg::error(save_messages::kChangedMeanwhile);
        editor.reject();
        break;
    case Outcome::DeletedMeanwhile:
        msg::error(save_messages::kDeletedMeanwhile);
        editor.reject();
        break;
    case Outcome::MayBeWritten:
        // The editor closes first: whether the row is there the list shows once read
        // again, and a second "Записать" of the same values cannot follow blindly.
        msg::error(save_messages::kMayBeWritten);
        editor.reject();
        break;
    }
    if (reread)
        reread();
}

}  // namespace reference_save
