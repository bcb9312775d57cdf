#pragma once

#include <QString>
#include <stdexcept>

// A failed statement or connection. `action` says what was being done ("loading the
// records of the shift"), `driverMessage` is the server's or driver's own text. Neither
// ever carries the connection string.
class DbError : public std::runtime_error {
public:
    DbError(QString action, QString driverMessage)
        : std::runtime_error((action + ": " + driverMessage).toStdString()),
          action_(std::move(action)), driverMessage_(std::move(driverMessage)) {}

    const QString& action() const { return action_; }
    const QString& driverMessage() const { return driverMessage_; }
    QString text() const { return QString::fromStdString(what()); }

private:
    QString action_;
    QString driverMessage_;
};
