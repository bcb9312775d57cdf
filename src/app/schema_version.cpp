/*
 * Reads the schema number from the database and turns a mismatch with this build into the message
 * for the user. The number 0 links the two steps: the reader returns it when no version is
 * recorded, and the refusal has a separate text for it.
 */
#include "app/schema_version.h"

#include "core/connection.h"

namespace app {

namespace {
const QString kAction = QStringLiteral("Чтение версии схемы базы данных");
// to_regclass gives null for a missing table where a plain select would fail, so an older schema
// reads as 0.
const QString kHasVersionTable =
    QStringLiteral("select to_regclass('accounts_dep.schema_version') is not null as present");
const QString kStoredVersion = QStringLiteral("select version from accounts_dep.schema_version");
}  // namespace

int databaseSchemaVersion(Connection& db) {
    QSqlQuery present = db.exec(kHasVersionTable, {}, kAction);
    if (!present.next() || !present.value(0).toBool())
        return 0;
    QSqlQuery stored = db.exec(kStoredVersion, {}, kAction);
    // A version table without a row also counts as 0.
    return stored.next() ? stored.value(0).toInt() : 0;
}

QString schemaVersionRefusal(int found) {
    if (found == kSchemaVersion)
        return {};
    if (found > kSchemaVersion)
        return QStringLiteral("Схема базы данных версии %1, программе нужна версия %2: обновите программу")
            .arg(found)
            .arg(kSchemaVersion);
    // Must precede the general case, which would quote 0 as a version. With 4 needed, 5 asks for a
    // newer program, 3 for a database upgrade.
    if (found == 0)
        return QStringLiteral("Схема базы данных без номера версии, программе нужна версия %1: "
                              "обновите базу командой piecework-db upgrade")
            .arg(kSchemaVersion);
    return QStringLiteral("Схема базы данных версии %1, программе нужна версия %2: "
                          "обновите базу командой piecework-db upgrade")
        .arg(found)
        .arg(kSchemaVersion);
}

}  // namespace app
