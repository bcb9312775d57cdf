#pragma once

#include <QLocale>
#include <QString>

// Piece prices: the multipliers applied when an operation is picked for a record,
// and the one rounding and display rule every shown or written price follows.
namespace prices {

// The final price of one piece: the base price × 2 on a day off, then × 1.2 in
// shift 3 or × 1.5 in shift 4 (overtime); shifts 1 and 2 add no factor.
double finalPrice(double basePrice, bool dayOff, int shift);

// Rounded to 4 decimals, halves to the even neighbour. The value is scaled by 10^4
// first and the scaled value rounded, so 7 × 1.2 (8.3999999999999995 in binary)
// comes out as 8.4.
double round4(double value);

// A price as the user reads it: rounded as above, plain decimal text (no group
// separators) with the locale's decimal separator and no trailing zeros: "8,4", "21".
QString priceText(double value, const QLocale& locale = QLocale());

}  // namespace prices
