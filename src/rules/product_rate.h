#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <optional>

// The product's number `massa`, shown as "Коробки" and edited as "Расценка": the
// server's decimal text, the text a person reads and types, and back.
namespace product_rate {

// The decimal as a person reads it: the locale's decimal separator, no trailing zeros
// ("12.500000" → "12,5" in a Russian locale). Text that is not a number stays as it is.
QString displayText(const QString& serverNumber, const QLocale& locale = QLocale());

// The rate field's key rule: a digit or Backspace passes as it is, a point or a comma
// becomes a point, anything else is discarded (a null QChar).
QChar filterKey(QChar typed);

// The typed rate as decimal text for the server ("1,5" and "1.5" give "1.5"), or
// nothing when it is not a plain non-negative decimal the column can hold (at most
// 22 digits before the decimal point).
std::optional<QString> serverText(const QString& typed);

}  // namespace product_rate
