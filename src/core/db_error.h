#pragma once

#include <QString>
#include <stdexcept>

// A failed statement or connection. `action` says what was being done ("loading the
// records of the shift"), `driverMessage` is the server's or driver's own text. Neither
// ever carries the connection string. `sqlState` is the five-character SQLSTATE of a
// failed statement ("23505" unique violation, "22003" number out of range), empty when
// the failure has none. `mayHaveBeenDone` marks a statement or a COMMIT whose reply was
// lost with the connection after it was sent: the server may have done it, so a write's
// outcome is unknown until the rows are read again.
class DbError : public std::runtime_error {
public:
    enum class Outcome { NotDone, MayHaveBeenDone };
    DbError(QString action, QString driverMessage, QString sqlState = {}, Outcome outcome = Outcome::NotDone)
        : std::runtime_error((action + ": " + driverMessage).toStdString()),
          action_(std::move(action)), driverMessage_(std::move(driverMessage)), sqlState_(std::move(sqlState)),
          outcome_(outcome) {}

    const QString& action() const { return action_; }
    const QString& driverMessage() const { return driverMessage_; }
    const QString& sqlState() const { return sqlState_; }
    // Failures a window explains in its own words instead of the driver's.
    bool isUniqueViolation() const { return sqlState_ == QLatin1String("23505"); }
    bool isOutOfRange() const { return sqlState_ == QLatin1String("22003"); }   // a number too large for its column
    bool mayHaveBeenDone() const { return outcome_ == Outcome::MayHaveBeenDone; }
    // A write the database refused because it falls into a closed month; its message is
    // the database's own, worded for the user.
    bool isClosedPeriod() const { return sqlState_ == QLatin1String("PWC01"); }
    // A refusal the database words for the user (the class PWC: a closed month, a
    // closing date that cannot move so).
    bool isWordedForUser() const { return sqlState_.startsWith(QLatin1String("PWC")); }
    // A record's price that the operation's norms do not give (the server's rules of pay).
    bool isPriceNotFromNorms() const { return sqlState_ == QLatin1String("PW001"); }
    // A reference row that production records name (the server refuses its deletion).
    bool isNamedByRecords() const { return sqlState_ == QLatin1String("23503"); }
    QString text() const { return QString::fromStdString(what()); }
    // The server's message alone: without the action, the driver's "ERROR:" before it
    // and the driver's own lines after it.
    QString serverMessage() const;
    // What the standard error box says: a refusal worded for the user as it stands,
    // any other failure with the action it stopped.
    QString shownText() const { return isWordedForUser() ? serverMessage() : text(); }

private:
    QString action_;
    QString driverMessage_;
    QString sqlState_;
    Outcome outcome_;
};
