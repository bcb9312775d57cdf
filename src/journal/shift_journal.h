#pragma once

#include "core/window.h"
#include "journal/record_editor.h"

#include <QDate>
#include <QVariant>
#include <functional>

class DataGrid;
class DatasetModel;
class Dataset;
class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTimer;

// The shift journal, the window users work in: the production records of one date
// and one shift. It adds, changes, deletes and accepts records and opens the
// reference lists, the hours time sheet and the reports. The record editor is given
// the shift number, the current shift dataset and the box "Выходной" when it opens.
class TForm1 : public Window {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QRadioButton* RadioButton1;   // "Смена №1"
    QRadioButton* RadioButton2;   // "Смена №2"
    QRadioButton* RadioButton3;   // "Смена №3"
    QRadioButton* RadioButton4;   // "Переработка" (overtime)
    QDateEdit* DateT;             // the journal's date
    QCheckBox* CBox1;             // "Выходной": doubles the price of an operation picked while ticked
    DataGrid* DBGrid2;            // the records of the current shift
    QPushButton* Button1;         // "Добавить"
    QPushButton* Button2;         // "Изменить"
    QPushButton* Button3;         // "Удалить"
    QPushButton* Button8;         // "Обновить"
    QPushButton* Button4;         // "Выход", Esc
    QLabel* LabelClosed;          // "Период по 30.11.2026 закрыт" while the journal's date is closed
    QTimer* Timer1;               // every 30 s: the version gate

    QMenuBar* MainMenu;
    QAction* N2;                  // "Справочники" (its submenu is N2->menu())
    QAction* N1;                  // "Рабочие"
    QAction* N3;                  // "Изделия"
    QAction* N4;                  // "Цены"
    QAction* N6;                  // "Операции"
    QAction* N8;                  // "Внеурочное": does nothing
    QAction* N11;                 // "Табель по времени"
    QAction* N7;                  // "Отчеты" (its submenu is N7->menu())
    QAction* N10;                 // "Сводные отчеты"
    QAction* N12;                 // "История изменений"
    QAction* N13;                 // "История записи": the current record's changes (also the grid's context menu)
    QAction* N14;                 // "Закрытие периода": the administrator's
    QAction* N5;                  // "Выход"

    // 1, 2, 3, or 4 for overtime; any other value shows shift 1.
    int ShiftNumber = 1;
    // The dataset of the shift number, set by "Добавить", "Изменить" and the double
    // click; the record editor saves into it and refreshes it.
    Dataset* CurrentShiftDataset = nullptr;
    // The build stamp (YYYYMMDD and seconds since midnight), written by the version gate.
    int BuildDate = 0;
    int BuildTime = 0;
    // Run by Timer1; the version gate sets it.
    std::function<void()> versionGate;
    // Today's date as the journal sees it; tests set a fixed day.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The database's closing date as the journal last read it (invalid: nothing closed).
    QDate closedUntil() const { return closedUntil_; }

    // The role of the run, set by the login: a foreman may not change acceptance marks.
    void setForemanRole(bool foreman) { foremanRole_ = foreman; }
    bool foremanRole() const { return foremanRole_; }

    // Handlers.
    void FormActivate();
    void DateTChange();
    void DateTKeyPress(QChar key);
    void CBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void Button1Click();   // add
    void Button2Click();   // change
    void Button3Click();   // delete
    void Button8Click();   // refresh
    void Button4Click();   // exit
    // The look of one grid cell: the acceptance mark bold, green when accepted, else red.
    QVariant DBGrid2DrawColumnCell(const DatasetModel& model, int row, const QString& field, int role) const;
    void DBGrid2DblClick();   // acceptance toggle
    void N1Click();
    void N3Click();
    void N4Click();
    void N6Click();
    void N11Click();
    void N10Click();
    void N12Click();
    void N13Click();
    void N14Click();
    void N5Click();
    void Timer1Timer();

    // The time sheet's opening in two halves, around the modal showing: the month of the
    // journal's date before, the time sheet's datasets closed after. A time sheet shown
    // without blocking (by the tests) is opened by these same steps.
    void prepareTimeSheet();
    void finishTimeSheet();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void connectHandlers();
    void shiftChosen(QRadioButton* chosen, int shift);
    void showShiftDataset();
    void reloadShiftDatasets();
    // Reads the closing date and shows whether the journal's date is closed.
    void readClosingDate();
    // True, after saying so, when the records of the shown date may not change.
    bool refusedAsClosed();
    // Shows a window opened from the journal; the journal is active again afterwards.
    void showFromJournal(Window* window);
    void openFromJournal(const std::function<void()>& open);
    // What the record editor is given of the journal when it opens.
    TForm11::Journal forRecordEditor();

    bool foremanRole_ = false;
    QDate closedUntil_;
    QWidget* calendarPopup_ = nullptr;
};
