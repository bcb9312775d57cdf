#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// Texts the period reports print, computed from a result row's values.
namespace reports {

// "Готовая продукция" for kind 0, "Заготовки" for any other kind.
QString productKindText(long long naimen);

// The colour after the operation type in the summary reports: " (грунт)" for 1,
// " (RAL: 9010)" for a larger number, a single blank for none (0 or less).
QString summaryColourText(long long color);

// The operation of the spreadsheet product report: the type alone without a colour
// (0 or less), "<type> (грунт)" for 1, "<type> (цвет: 9010)" for a larger number.
QString sheetOperationText(const QString& vid, long long color);

// A report's title: its text (which ends in "с "), the from-date, " по " and the
// to-date, the dates in the locale's short date format.
QString reportTitle(const QString& text, const QDate& from, const QDate& to, const QLocale& locale = QLocale());

}  // namespace reports
