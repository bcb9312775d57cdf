#pragma once

#include "history/change_log.h"
#include "history/floor_names.h"

#include <QList>
#include <QPair>
#include <QString>

// A log row in the words the floor knows: the table as "Записи", the operation as
// "Изменение", a worker by name, an acceptance mark as "принято", a shift as
// "Смена №2", and each changed column as its caption with the old and new value.
namespace history {

// The tables of the log with their captions, in the order a choice lists them.
const QList<QPair<QString, QString>>& tableCaptions();
QString tableCaption(const QString& table);

// "Добавление", "Изменение", "Удаление".
QString operationCaption(const QString& operation);

// What the client said of itself in its session name, marked as its own words: "со
// слов клиента: Мастер, WS-12" for the program's form of the name, "со слов клиента:
// psql" for what another tool called itself, "—" when it said nothing. Any login can
// send any name, so only the login user (a column of its own) says who worked.
QString sessionCaption(const QString& applicationName);

// One column of a change. An insert has only `after`, a delete only `before`.
struct ColumnChange {
    QString caption;
    QString before;
    QString after;
    bool hasBefore = false;
    bool hasAfter = false;
};

// The columns of the change, in the table's own order. An insert or a delete shows
// the columns that have a caption; a change shows every column that changed.
QList<ColumnChange> columnChanges(const Change& change, const FloorNames& names);

// "Кол-во: 10 → 12; Принято: не принято → принято"; an insert or delete lists the
// values alone: "Кол-во: 10".
QString columnChangeText(const ColumnChange& column);
QString changesText(const Change& change, const FloorNames& names);

// Whom or what the row is about: the worker of a record or a person, the operation
// of an operation or a norm.
QString subjectText(const Change& change, const FloorNames& names);

}  // namespace history
