#pragma once

#include <QString>
#include <stdexcept>

// A failed statement or connection. `action` says what was being done ("loading the
// records of the shift"), `driverMessage` is the server's or driver's own text. Neither
// ever carries the connection string. `sqlState` is the five-character SQLSTATE of a
// failed statement ("23505" unique violation, "22003" number out of range), empty when
// the failure has none.
class DbError : public std::runtime_error {
public:
    DbError(QString action, QString driverMessage, QString sqlState = {})
        : std::runtime_error((action + ": " + driverMessage).toStdString()),
          action_(std::move(action)), driverMessage_(std::move(driverMessage)), sqlState_(std::move(sqlState)) {}

    const QString& action() const { return action_; }
    const QString& driverMessage() const { return driverMessage_; }
    const QString& sqlState() const { return sqlState_; }
    // Failures a window explains in its own words instead of the driver's.
    bool isUniqueViolation() const { return sqlState_ == QLatin1String("23505"); }
    bool isOutOfRange() const { return sqlState_ == QLatin1String("22003"); }   // a number too large for its column
    // A record's price that the operation's norms do not give (the server's rules of pay).
    bool isPriceNotFromNorms() const { return sqlState_ == QLatin1String("PW001"); }
    // A reference row that production records name (the server refuses its deletion).
    bool isNamedByRecords() const { return sqlState_ == QLatin1String("23503"); }
    QString text() const { return QString::fromStdString(what()); }

private:
    QString action_;
    QString driverMessage_;
    QString sqlState_;
};
