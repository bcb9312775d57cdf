/*
 * Sets the columns of the log's text form and turns one change into a line of cells for them. The
 * wording comes from change_words, while the time is written here.
 */
#include "history/change_lines.h"

#include "history/change_words.h"

#include <QLocale>

#include <cstdlib>

namespace history {

const QList<LineColumn>& lineColumns() {
    static const QList<LineColumn> columns = {
        {QStringLiteral("Когда"), 130},
        {QStringLiteral("Пользователь"), 100},
        {QStringLiteral("Роль, рабочее место"), 150},
        {QStringLiteral("Таблица"), 75},
        {QStringLiteral("Действие"), 90},
        {QStringLiteral("№"), 60, true},
        {QStringLiteral("Рабочий, операция"), 220},
        {QStringLiteral("Изменения"), 600},
    };
    return columns;
}

// The sign is taken from the offset and the digits from its absolute value. An offset of -12600
// seconds gives 210 minutes, 3 hours and 30 minutes, so "UTC-03:30".
QString momentText(const QDateTime& at) {
    const int offset = at.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QLocale().toString(at, QStringLiteral("dd.MM.yyyy HH:mm:ss"))
           + QStringLiteral(" UTC%1%2:%3")
                 .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The order must match lineColumns(), and reportRows also picks these texts by position.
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
