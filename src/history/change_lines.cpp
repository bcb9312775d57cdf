#include "history/change_lines.h"

#include "history/change_words.h"

#include <QLocale>

namespace history {

const QList<LineColumn>& lineColumns() {
    static const QList<LineColumn> columns = {
        {QStringLiteral("Когда"), 130},
        {QStringLiteral("Пользователь"), 100},
        {QStringLiteral("Роль, рабочее место"), 150},
        {QStringLiteral("Таблица"), 75},
        {QStringLiteral("Действие"), 90},
        {QStringLiteral("№"), 60},
        {QStringLiteral("Рабочий, операция"), 220},
        {QStringLiteral("Изменения"), 600},
    };
    return columns;
}

QString momentText(const QDateTime& at) { return QLocale().toString(at, QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

QStringList lineOf(const Change& change, const FloorNames& names) {
    return {momentText(change.at),
            change.user,
            sessionCaption(change.session),
            tableCaption(change.table),
            operationCaption(change.operation),
            QString::number(change.rowId),
            subjectText(change, names),
            changesText(change, names)};
}

}  // namespace history
