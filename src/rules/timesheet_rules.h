#pragma once

#include <QStringList>

// The calendar and colour rules of the hours time sheet, apart from any widget.
namespace timesheet {

// "Январь" … "Декабрь".
const QStringList& monthNames();

// The years the time sheet offers: 2007 up to the year after `currentYear`.
QStringList yearList(int currentYear);
// The index in `years` of the year, or of the nearest listed one when it is not
// listed; -1 for an empty list.
int nearestYearIndex(const QStringList& years, int year);

int daysInMonth(int month, int year);

// The weekday of the month's first day counted 1 = Sunday … 7 = Saturday.
int firstWeekday(int month, int year);

// Whether day `day` is a Saturday or Sunday, by the rule (W + D) mod 7 in {1, 2}
// where W is firstWeekday.
bool isWeekend(int firstWeekday, int day);

// How a day column stands in the chosen month.
enum class DayColumn { Weekday, Weekend, AfterMonthEnd };
DayColumn dayColumn(int month, int year, int day);

// The colour a day cell's text takes. Column: the column's own colour (red on
// weekends, window text on weekdays, the window background after the month's end).
enum class Ink { Column, WindowText, Silver };

struct CellLook {
    Ink ink = Ink::Column;
    bool bold = false;
    bool moneyGreen = false;   // the cell is filled with money green (192, 220, 192)
    bool operator==(const CellLook&) const = default;
};

// The look of a day cell of value `hours` (empty read as 0) in a column of that
// kind; the grid's selected cell is drawn plainly.
//   0        silver, but red in a weekend column and invisible after the month's end
//   8        bold, window text unless the column is red
//   above 8  bold on money green
//   other    as the column
CellLook dayCellLook(int hours, DayColumn column, bool selected);

}  // namespace timesheet
