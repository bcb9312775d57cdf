#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "reports/period_reports.h"
#include "reports/report_query.h"

#include <QDate>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace report {
class Report;
}

// The reports window "Отчеты": a product kind and a period (from the "с" date
// included to the "по" date excluded), four printed reports shown in the preview and
// the product report written into a spreadsheet. The login disables, per role, the
// buttons and the kind the role may not use; the window never enables them again.
class TForm18 : public Window {
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);

    QGroupBox* RadioGroup1;   // "Вид продукции": "Все", "Готовая продукция", "Заготовки"
    QGroupBox* GroupBox1;     // "Период отбора"
    QLabel* Label1;           // "с"
    QDateEdit* DTPicker1;
    QLabel* Label2;           // "по"
    QDateEdit* DTPicker2;
    QPushButton* Button4;     // "Отчет по рабочим"
    QPushButton* Button2;     // "Отчет по продукции"
    QPushButton* Button1;     // "Детальный отчет по рабочим"
    QPushButton* Button3;     // "Детальный отчет по продукции"
    QPushButton* Button6;     // "Excel (n из N)"
    QPushButton* Button5;     // "Выход"
    Dataset XLS_Rep;

    // The period the window opens with: "с" `from`, "по" `to`.
    void setPeriod(QDate from, QDate to);

    // The selected entry of "Вид продукции".
    reports::ProductKind productKind() const;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();

private:
    // The steps the four printed reports share: period, kind filter, title, preview.
    void runPrintedReport(reports::ReportAction action);


    QButtonGroup* kindEntries_;
};
