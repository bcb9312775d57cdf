#pragma once

#include "core/window.h"

#include <QDate>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// «Закрытие периода», the administrator's (the journal's menu «Отчеты»): closes every
// day up to the end of a chosen month, and reopens the last closed month for a reason.
// The database makes both moves and logs them; a refusal comes back in its own words.
class PeriodCloseWindow : public Window {
    Q_OBJECT
public:
    explicit PeriodCloseWindow(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;   // "Закрытие периода"
    QLabel* Label1;         // "Закрыт по"
    QLabel* Label2;         // the closing date, "—" while nothing is closed
    QLabel* Label3;         // "Закрыть по конец месяца"
    QComboBox* ComboBox1;   // the month to close
    QSpinBox* SpinEdit1;    // its year
    QPushButton* Button1;   // "Закрыть"
    QGroupBox* GroupBox2;   // "Открытие последнего закрытого месяца"
    QLabel* Label4;         // "Причина"
    QLineEdit* Edit1;       // the reason, kept in the change log
    QPushButton* Button2;   // "Открыть"
    QPushButton* Button3;   // "Выход", Esc

    // Reads the closing date and sets the month to close to the one after it.
    void FormShow();
    void Button1Click();   // close up to the end of the chosen month
    void Button2Click();   // reopen the last closed month

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showClosingDate();
    QDate closedUntil_;
};
