/*
 * Builds a window of fixed size in which a product kind and a period are chosen, and runs the
 * period reports for them. The constructor places the controls and connects the buttons; each
 * report click reads the dates and the kind from the controls again, so they are the only place
 * the choice is kept. Four buttons go through runPrintedReport, which prepares a document and
 * previews it. A fifth opens the window's own dataset and writes its rows into a spreadsheet.
 * Refusals come back as values and end in a message.
 */
#include "reports/reports_window.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "core/date_picker.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "core/wait_cursor.h"
#include "rules/journal_rules.h"
#include "reports/excel_export.h"
#include "reports/export_progress.h"
#include "reports/period_report_holder.h"
#include "reports/period_report_preparation.h"
#include "reports/period_reports.h"
#include "reports/product_sheet.h"
#include "reports/report_engine/report_preview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A group box whose caption is bold while its contents keep the window's font.
QGroupBox* boldGroup(const QString& title, const QString& name, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    // The selector matches by objectName, so the name set above and the one in the rule have to
    // agree; RadioGroup1 gives "QGroupBox#RadioGroup1 { font-weight: bold; }".
    box->setStyleSheet(QStringLiteral("QGroupBox#%1 { font-weight: bold; }").arg(name));
    return box;
}

// The button of a report of the period reports' table: its name and objectName.
QPushButton* reportButton(reports::ReportAction action, QWidget* parent) {
    const reports::PeriodReportEntry& entry = reports::periodReport(action);
    return controls::button(parent, entry.button, entry.name, controls::Enter::NotPressed);
}

QDateEdit* datePicker(const QString& name, QWidget* parent) {
    auto* picker = new DatePicker(parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    // The default locale's short format is also what reportTitle falls back on, so a date reads
    // the same here and in such a title.
    picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    return picker;
}

}  // namespace

// DataModule6 is dereferenced in the initializer list, so it has to exist before this window is
// made.
TForm18::TForm18(QWidget* parent) : Window(parent), XLS_Rep(DataModule6->ADO_DB, QStringLiteral("XLS_Rep")) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Отчеты"));
    XLS_Rep.setSql(reports::periodReport(reports::ReportAction::ExcelProducts).query);
    XLS_Rep.setAction(reports::periodReport(reports::ReportAction::ExcelProducts).readAction);

    // The window is 180 × 338; the controls have fixed places in one column, each as
    // wide as the column, so the longest caption, "Детальный отчет по продукции", has
    // the whole width less the buttons' frames.
    setFixedSize(180, 338);
    constexpr int kLeft = 2;
    // 180 - 2 * 2 = 176 pixels, which leaves the same margin of 2 on both sides.
    constexpr int kWidth = 180 - 2 * kLeft;

    RadioGroup1 = boldGroup(QStringLiteral("Вид продукции"), QStringLiteral("RadioGroup1"), this);
    RadioGroup1->setGeometry(kLeft, 2, kWidth, 78);
    kindEntries_ = new QButtonGroup(this);
    const QStringList entries{QStringLiteral("Все"), QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")};
    for (int i = 0; i < entries.size(); ++i) {
        auto* entry = new QRadioButton(entries[i], RadioGroup1);
        entry->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        // The entries start at 17, 36 and 55; the last ends at 74, inside the box's height of 78.
        entry->setGeometry(8, 17 + 19 * i, kWidth - 16, 19);
        // The index becomes the button's id, which productKind() switches on, so the order of the
        // captions above must stay in step with its cases.
        kindEntries_->addButton(entry, i);
    }
    // A QButtonGroup is exclusive by default: once an entry is checked, a click can move the
    // choice but not clear it.
    kindEntries_->button(0)->setChecked(true);

    GroupBox1 = boldGroup(QStringLiteral("Период отбора"), QStringLiteral("GroupBox1"), this);
    GroupBox1->setGeometry(kLeft, 82, kWidth, 68);
    Label1 = new QLabel(QStringLiteral("с"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 17, 20, 21);
    DTPicker1 = datePicker(QStringLiteral("DTPicker1"), GroupBox1);
    // The picker is 176 - 38 = 138 wide and ends at 168, 8 pixels short of the box's right edge,
    // as the label begins 8 from the left.
    DTPicker1->setGeometry(30, 17, kWidth - 38, 21);
    Label2 = new QLabel(QStringLiteral("по"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 41, 20, 21);
    DTPicker2 = datePicker(QStringLiteral("DTPicker2"), GroupBox1);
    DTPicker2->setGeometry(30, 41, kWidth - 38, 21);

    Button4 = reportButton(reports::ReportAction::Workers, this);
    Button2 = reportButton(reports::ReportAction::Products, this);
    Button1 = reportButton(reports::ReportAction::DetailedWorkers, this);
    Button3 = reportButton(reports::ReportAction::DetailedProducts, this);
    Button6 = reportButton(reports::ReportAction::ExcelProducts, this);
    Button6->setText(ExportProgress::caption(0, 0));
    Button5 = controls::button(this, QStringLiteral("Button5"), QStringLiteral("Выход"), controls::Enter::NotPressed);

    // The stand-in for Tahoma (DejaVu Sans) is wider than Tahoma: at the window's 180
    // pixels "Детальный отчет по продукции" would be cut. The report buttons take the
    // window's font semi-condensed (a condensed face where one is installed, else the
    // same face drawn narrower), in which every caption fits whole.
    QFont narrow = font();
    narrow.setStretch(QFont::SemiCondensed);
    // The box above ends at 82 + 68 = 150. The tops run 154, 181, 208, 235 and 262, in the order
    // of the list and not of the buttons' numbers.
    int top = 154;
    for (QPushButton* b : {Button4, Button2, Button1, Button3, Button6}) {
        b->setFont(narrow);
        b->setGeometry(kLeft, top, kWidth, 25);
        top += 27;
    }
    // Placed from the bottom edge: it starts at 311 and ends at 336, apart from the report
    // buttons, the last of which ends at 287.
    Button5->setGeometry(kLeft, 338 - 27, kWidth, 25);

    // The previous month until the journal sets the period before each showing.
    const journal::Period lastMonth = journal::previousMonth(QDate::currentDate());
    DTPicker1->setDate(lastMonth.from);
    DTPicker2->setDate(lastMonth.to);

    connect(Button4, &QPushButton::clicked, this, app::slot([this] { Button4Click(); }));
    connect(Button2, &QPushButton::clicked, this, app::slot([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, app::slot([this] { Button3Click(); }));
    connect(Button6, &QPushButton::clicked, this, app::slot([this] { Button6Click(); }));
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

// Replaces whatever was picked; the reports read the pickers at each click, so the new dates count
// from the next one.
void TForm18::setPeriod(QDate from, QDate to) {
    DTPicker1->setDate(from);
    DTPicker2->setDate(to);
}

reports::ProductKind TForm18::productKind() const {
    switch (kindEntries_->checkedId()) {
    case 1:
        return reports::ProductKind::Finished;
    case 2:
        return reports::ProductKind::Blanks;
    // Covers id 0, and also the -1 that checkedId() gives when nothing is checked; both mean no
    // filter on the kind.
    default:
        return reports::ProductKind::All;
    }
}

void TForm18::runPrintedReport(reports::ReportAction action) {
    Dataset& query = PeriodReportHolder::of(action)->query();
    query.close();
    WaitCursor wait;
    const Refusable<bool> shown = reports::preparePeriodReport(
        reports::periodReport(action), query, {DTPicker1->date(), DTPicker2->date()}, productKind(),
        [&](const report::Document& document) {
            // The normal cursor has to be back before the preview opens, since the user works in
            // it from here on.
            wait.restore();
            report::showPreview(document, this);
        });
    // Where the callback did not run, as on a refusal, the wait cursor is still to be taken off
    // before the message; after a preview this is a second call.
    wait.restore();
    if (shown.refused())
        msg::standardError(shown.refusals.join(u'\n'));
}

void TForm18::Button4Click() { runPrintedReport(reports::ReportAction::Workers); }
void TForm18::Button2Click() { runPrintedReport(reports::ReportAction::Products); }
void TForm18::Button1Click() { runPrintedReport(reports::ReportAction::DetailedWorkers); }
void TForm18::Button3Click() { runPrintedReport(reports::ReportAction::DetailedProducts); }

void TForm18::Button5Click() { close(); }

void TForm18::Button6Click() {
    XLS_Rep.close();
    // Being a local object, it is destroyed on each way out below: the early return, an exception
    // and the normal end.
    const CloseAtScopeEnd closer(XLS_Rep);
    ExportProgress progress(Button6);
    reports::setReportPeriod(XLS_Rep, DTPicker1->date(), DTPicker2->date());
    // XLS_Rep outlives the click and keeps its filter, so the kind is applied each time: after a
    // run for Blanks, a run for All has to switch the filter off. The parameters too must be set
    // before open() runs the statement with them.
    reports::applyProductKind(XLS_Rep, productKind());
    XLS_Rep.open();
    // The rows are read before the spreadsheet is opened, so a query that throws leaves no
    // workbook begun. A value of -1 ends the click here with the refusals shown and no cell
    // written.
    if (const Refusable<int> opened = ExcelOpen(QString(), QStringLiteral("Отчет по продукции")); opened.value == -1)
        return msg::errors(opened.refusals);
    // The workbook's title carries the period, as a printed report's does.
    excel::setActiveTitle(reports::productSheetTitle(DTPicker1->date(), DTPicker2->date()));
    // The total has to be given before the first rowWritten() below, which counts one row at a
    // time.
    progress.start(XLS_Rep.recordCount());
    reports::fillProductSheet(
        XLS_Rep, [](int column, int row, const QString& text) { ExcelWriteCell(1, column, row, text); },
        [&progress](int, int) { progress.rowWritten(); });
    // Comes last, so it is reached only once the title and the rows have been written.
    ExcelSetVisible(true);
}
