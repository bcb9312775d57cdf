#pragma once

#include "core/window.h"
#include "rules/timesheet_rules.h"

#include <QDate>
#include <QVariant>
#include <array>

class DataGrid;
class DatasetModel;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;

// The hours time sheet of one month: a page per shift 1–3 with each worker's hours
// per day, the rebuild of the month from the production records, the spreadsheet
// export and the printed form.
//
// Opening it for a month (the journal's menu): `showMonthOf(date)` selects the month
// in ComboBox1 (index month − 1) and the year in ComboBox2 — `selectYear(year)` does
// that without stepping through the list and, for a year the list does not hold,
// selects the nearest one and says so — then reads the month; the opener shows the
// window modally and closes DataModule6->H_Tabel_1 … H_Tabel_3 when it returns.
class TForm19 : public Window {
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    DataGrid* DBGrid1;
    DataGrid* DBGrid2;
    DataGrid* DBGrid3;
    QPushButton* Button1;   // "Перестроить"
    QProgressBar* PB;
    QPushButton* Button2;   // "Excel"
    QPushButton* Button6;   // "Печать"
    QComboBox* ComboBox1;   // months
    QComboBox* ComboBox2;   // years
    QPushButton* Button5;   // "Обновить"
    QPushButton* Button4;   // "Выход"
    QLabel* LabelClosed;    // "Период по 30.11.2026 закрыт" while the month has a closed day

    // Selects the year in ComboBox2; a year it does not list selects the nearest
    // listed one with a note to the user. Returns the year selected.
    int selectYear(int year);
    // Selects the month and year of `date` and reads that month.
    void showMonthOf(QDate date);

    // The month and year the lists show (the year 0 while none is selected).
    int month() const;
    int year() const;

    // Loads the three shifts of the chosen month and sets the day columns' looks; a month
    // with a closed day is shown read-only: "Перестроить" says so instead of rebuilding.
    void ComboBox1Change();
    // The looks of the grids' cells (all three grids).
    QVariant DBGrid1DrawColumnCell(const DataGrid& grid, int row, const QString& field, int role) const;
    void Button1Click();   // rebuild the month from the production records
    void Button2Click();   // spreadsheet export
    void Button5Click();   // refresh
    void Button6Click();   // print
    void FormActivate();

    // How day column `day` (1 … 31) stands after the last ComboBox1Change; the
    // columns after the month's end are read-only.
    timesheet::DayColumn dayColumn(int day) const { return dayColumns_[day - 1]; }
    bool isDayColumnReadOnly(int day) const { return dayColumn(day) == timesheet::DayColumn::AfterMonthEnd; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QVariant titleLook(const QString& field, int role) const;
    void showExportProgress(int written, int total);
    void setOperationsEnabled(bool enabled);

    std::array<timesheet::DayColumn, 31> dayColumns_{};
    QDate closedUntil_;
};
