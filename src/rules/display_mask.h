#pragma once

#include "rules/decimal.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// Display masks of report values, as the layouts write them:
//   "#0"      a whole number, rounded                   12.5 -> "13"
//   "#0.00"   at least one digit before the point, exactly two after
//   "#0.000"  exactly three after
//   "#0.00#"  at least two after, a third only when it is not 0
//   "#,##0.00" the same with the locale's group separator
// Digits before the point: each '0' is a required digit, '#' an optional one.
// After the point: each '0' a required decimal, each '#' an optional one.
// The decimal (and group) separator is the locale's. Rounding is half away from
// zero on the exact decimal value. An empty mask gives the plain form.
QString formatMasked(const Decimal& value, const QString& mask, const QLocale& locale = QLocale());

// A number without trailing zeros, with the locale's decimal separator ("12,5", "3").
QString plainNumber(const Decimal& value, const QLocale& locale = QLocale());

// The plain form of a value (no mask): integers and doubles as plain numbers (a
// double in up to 15 significant digits, locale separator), dates in the locale's
// short date format, text as it is (numeric columns arrive as text: see
// Item::asNumber), null as "".
QString plainText(const QVariant& value, const QLocale& locale = QLocale());

// A value through a mask: numbers (numeric text, integers, doubles) are formatted
// by the mask; null stays ""; anything else keeps its plain form.
QString formatValue(const QVariant& value, const QString& mask, const QLocale& locale = QLocale());

}  // namespace report
