#pragma once

#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

// Numbers as the database hands them over: integers, doubles, and numerics as text in
// the C form ("14.5920"), whatever the user's locale (see user_locale.h). A value that
// must be a number and is not one (letters, NaN, an infinity) is an error, never 0.
namespace numbers {

// A value where a number is required that holds none; its text says which and what.
class NotANumber : public std::runtime_error {
public:
    NotANumber(const QString& what, const QVariant& value);
    QString text() const { return QString::fromStdString(what()); }
};

// Whether values of a metatype are numbers by type: the integer types, and the
// floating ones (double, float). Numerics arrive as text and are neither.
bool isIntegerType(int typeId);
bool isFloatingType(int typeId);
inline bool isNumberType(int typeId) { return isIntegerType(typeId) || isFloatingType(typeId); }

// The finite number a value holds; nothing for null, empty or non-numeric text, NaN
// and infinities. Text is read in the C form only: "1,5" is not a database number.
std::optional<double> toDouble(const QVariant& value);

// As toDouble(), for a value the action cannot do without: throws NotANumber naming
// `what` (the field as the user knows it).
double requireDouble(const QVariant& value, const QString& what);

// A number in the C form ("12.500", "-0.0") without the zeros that end its fraction,
// nor the point when nothing follows it, nor the sign of a zero: "12.5", "0". Text
// without a point is returned as it is.
QString withoutTrailingZeros(QString plain);

}  // namespace numbers
