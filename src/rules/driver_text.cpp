#include "rules/driver_text.h"

#include <QStringList>

namespace db_text {

namespace {

// The driver's own sentences that only say a statement failed, not why.
bool isDriversOwnFrame(const QString& line) {
    static const QStringList frames{
        QStringLiteral("Error while executing the query"),
        QStringLiteral("Error while preparing parameters"),
        QStringLiteral("Error while fetching the next result"),
    };
    for (const QString& frame : frames)
        if (line.compare(frame, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

QString serverMessage(const QString& driverText) {
    QStringList lines;
    for (const QString& raw : driverText.split(u'\n')) {
        QString line = raw.trimmed();
        while (line.endsWith(u';'))
            line = line.chopped(1).trimmed();
        if (line.isEmpty())
            continue;
        // An indented line goes on with the sentence above it.
        if (!lines.isEmpty() && !raw.isEmpty() && raw.at(0).isSpace())
            lines.last() += u' ' + line;
        else
            lines.append(line);
    }
    QStringList server;
    for (const QString& line : lines)
        if (!isDriversOwnFrame(line))
            server.append(line);
    return (server.isEmpty() ? lines : server).join(u'\n');
}

}  // namespace db_text
