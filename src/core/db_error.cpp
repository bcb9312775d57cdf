#include "core/db_error.h"

#include <QRegularExpression>

// psqlODBC hands on the server's message as "ERROR:  <message>;" followed by lines of
// its own ("Error while executing the query"); the message itself has neither.
QString DbError::serverMessage() const {
    static const QRegularExpression severity(QStringLiteral("^\\s*(ERROR|ОШИБКА):\\s*"));
    QString message = driverMessage_;
    const qsizetype lineEnd = message.indexOf(u'\n');
    if (lineEnd >= 0)
        message.truncate(lineEnd);
    message.remove(severity);
    message = message.trimmed();
    if (message.endsWith(u';'))
        message.chop(1);
    return message;
}
