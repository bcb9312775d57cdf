/*
 * Shows one month's hours on three shift pages and runs the month's rebuild, export and printing.
 * The month and year lists supply the parameters of the three shift datasets; the grids read those
 * datasets through their models, which ask this window how to draw each cell and day heading. The
 * answers depend on dayColumns_, and the rebuild's refusal on closedUntil_. ComboBox1Change fills
 * both, so it has to run after a selection made in code before the window shows the right month.
 * Export and printing read the month anew through Form15's own query, not through the sheets on
 * screen.
 */
#include "timesheet/timesheet_window.h"

#include "core/controls.h"
#include "core/data_grid.h"
#include "core/data_module.h"
#include "core/dataset.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "core/period_close.h"
#include "rules/closed_period.h"
#include "core/wait_cursor.h"
#include "reports/export_progress.h"
#include "timesheet/timesheet_export.h"
#include "timesheet/timesheet_print.h"
#include "timesheet/timesheet_rebuild.h"
#include "windows/forms.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Fixed colours of the sheet; plain text and the grid's base colour come from the palette instead.
const QColor kTotalBackground(225, 228, 255);
const QColor kMoneyGreen(192, 220, 192);
const QColor kSilver(192, 192, 192);
const QColor kWeekendRed(Qt::red);

// The order is relied on: the name is column 0, so field "d7" is grid column 7, and
// DBGrid1DrawColumnCell uses the day as the column index. The widths add up to 208 + 31 × 20 + 47
// = 875, inside the window's fixed 946.
QList<GridColumn> sheetColumns() {
    QList<GridColumn> columns{{QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), 208}};
    for (int day = 1; day <= 31; ++day)
        columns.append({QStringLiteral("d%1").arg(day), QString::number(day), 20, Qt::AlignCenter});
    columns.append({QStringLiteral("summ"), QStringLiteral("Итого"), 47, Qt::AlignCenter});
    return columns;
}

// The day of a field "d1" … "d31"; 0 for any other field.
int dayOfField(const QString& field) {
    // The length test drops "summ" and the first letter drops "fio" before any number is parsed. A
    // field such as "d45" gets through here and is refused by the range test below.
    if (field.size() < 2 || field.size() > 3 || field[0] != u'd')
        return 0;
    bool ok = false;
    const int day = QStringView(field).mid(1).toInt(&ok);
    return ok && day >= 1 && day <= 31 ? day : 0;
}

// The page counts from 0, so page 0 is shift 1; the index is not checked, and callers stay within
// 0 … 2.
Dataset* shiftSheet(int page) {
    Dataset* sheets[] = {&DataModule6->H_Tabel_1, &DataModule6->H_Tabel_2, &DataModule6->H_Tabel_3};
    return sheets[page];
}

}  // namespace

// Builds the controls and binds each grid to its shift's dataset without opening one. DataModule6
// must already be set, since shiftSheet takes the datasets' addresses from it.
TForm19::TForm19(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("Табель по времени"));
    dayColumns_.fill(timesheet::DayColumn::Weekday);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(timesheet::monthNames());
    ComboBox1->setCurrentIndex(0);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(timesheet::yearList(QDate::currentDate().year()));
    // With no year selected year() gives 0, which the validity checks of ComboBox1Change and
    // Button1Click recognise.
    ComboBox2->setCurrentIndex(-1);
    Button5 = controls::button(this, QStringLiteral("Button5"), QStringLiteral("Обновить"),
                               controls::Enter::NotPressed);
    Button6 = controls::button(this, QStringLiteral("Button6"), QStringLiteral("Печать"), controls::Enter::NotPressed);
    Button4 = controls::button(this, QStringLiteral("Button4"), QStringLiteral("Выход"), controls::Enter::NotPressed);
    LabelClosed = new QLabel(this);
    LabelClosed->setObjectName(QStringLiteral("LabelClosed"));
    LabelClosed->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DataGrid* grids[3];
    QWidget* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget(PageControl1);
        pages[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        grids[i] = new DataGrid(pages[i]);
        grids[i]->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        PageControl1->addTab(pages[i], QStringLiteral("Смена №%1").arg(i + 1));
    }
    TabSheet1 = pages[0];
    TabSheet2 = pages[1];
    TabSheet3 = pages[2];
    DBGrid1 = grids[0];
    DBGrid2 = grids[1];
    DBGrid3 = grids[2];

    // The rebuild and export buttons and the bar sit on the first page only, though the rebuild
    // covers all shifts.
    Button1 = controls::button(TabSheet1, QStringLiteral("Button1"), QStringLiteral("Перестроить"),
                               controls::Enter::NotPressed);
    Button2 = controls::button(TabSheet1, QStringLiteral("Button2"), QStringLiteral("Excel"),
                               controls::Enter::NotPressed);
    PB = new QProgressBar(TabSheet1);
    PB->setObjectName(QStringLiteral("PB"));
    // The bar counts in days of the month, so it starts at 1; Button1Click sets the maximum.
    PB->setMinimum(1);
    PB->setValue(1);
    PB->setVisible(false);

    auto* firstTools = new QHBoxLayout;
    firstTools->addWidget(Button1);
    firstTools->addWidget(Button2);
    firstTools->addWidget(PB, 1);
    for (int i = 0; i < 3; ++i) {
        auto* pageLayout = new QVBoxLayout(pages[i]);
        // Narrow margins: the name, the 31 days and the total fit the window's width.
        pageLayout->setContentsMargins(2, 2, 2, 2);
        pageLayout->setSpacing(2);
        if (i == 0)
            pageLayout->addLayout(firstTools);
        pageLayout->addWidget(grids[i], 1);
    }
    PageControl1->setCurrentIndex(0);

    auto* top = new QHBoxLayout;
    top->addWidget(ComboBox1);
    top->addWidget(ComboBox2);
    top->addWidget(Button5);
    top->addWidget(Button6);
    top->addSpacing(12);
    top->addWidget(LabelClosed);
    top->addStretch();
    top->addWidget(Button4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    setFixedSize(946, 577);

    const QList<GridColumn> columns = sheetColumns();
    for (int i = 0; i < 3; ++i) {
        // Day columns are narrower than the header would make them by itself.
        grids[i]->horizontalHeader()->setMinimumSectionSize(16);
        grids[i]->setTextElideMode(Qt::ElideNone);
        // No row selection: every cell shows its hours' look, the cell in focus aside.
        grids[i]->setCellGrid(true);
        DatasetModel* model = grids[i]->showDataset(shiftSheet(i), columns);
        // The grid pointer is captured by value because the array and the loop index are gone once
        // the constructor ends, while the model keeps calling this.
        model->setCellStyle([this, grid = grids[i]](const DatasetModel&, int row, const QString& field, int role) {
            return DBGrid1DrawColumnCell(*grid, row, field, role);
        });
        model->setHeaderStyle([this](const DatasetModel&, int, const QString& field, int role) {
            return titleLook(field, role);
        });
    }

    // OnChange of a list is a person's choice; the opener selects and then calls
    // ComboBox1Change itself.
    connect(ComboBox1, &QComboBox::activated, this, app::slot([this] { ComboBox1Change(); }));
    connect(ComboBox2, &QComboBox::activated, this, app::slot([this] { ComboBox1Change(); }));
    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, app::slot([this] { Button2Click(); }));
    connect(Button5, &QPushButton::clicked, this, app::slot([this] { Button5Click(); }));
    connect(Button6, &QPushButton::clicked, this, app::slot([this] { Button6Click(); }));
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

// Index 0 is January, hence the 1 added; an empty selection (−1) gives month 0, which makes no
// valid date.
int TForm19::month() const { return ComboBox1->currentIndex() + 1; }

int TForm19::year() const { return ComboBox2->currentText().toInt(); }

// Only moves the selection: setting the index in code does not emit activated, so nothing is read
// until the caller runs ComboBox1Change. If the list ends with 2026 and 2030 is wanted, 2026 is
// selected and the note names it.
int TForm19::selectYear(int wanted) {
    QStringList years;
    for (int i = 0; i < ComboBox2->count(); ++i)
        years.append(ComboBox2->itemText(i));
    const int index = timesheet::nearestYearIndex(years, wanted);
    ComboBox2->setCurrentIndex(index);
    if (index >= 0 && years[index].toInt() != wanted)
        msg::show({QStringLiteral("Табель по времени"),
                   QStringLiteral("Табель ведется с %1 по %2 год; показан %3 год.")
                       .arg(years.first(), years.last(), years[index]),
                   QMessageBox::Information, QMessageBox::Ok});
    return year();
}

void TForm19::ComboBox1Change() {
    const int m = month();
    const int y = year();
    // Read again at each change of month, so the notice and the later check in Button1Click rest
    // on the same date.
    closedUntil_ = period_close::closedUntil(DataModule6->ADO_DB);
    LabelClosed->setText(closed_period::hasClosedDay(m, y, closedUntil_) ? closed_period::notice(closedUntil_)
                                                                         : QString());
    for (int page = 0; page < 3; ++page) {
        Dataset* sheet = shiftSheet(page);
        // Closed before the new parameters are set, so that the opening below runs the query for
        // the chosen month.
        sheet->close();
        sheet->setParam(QStringLiteral("mnth"), m);
        sheet->setParam(QStringLiteral("yea"), y);
        sheet->open();
    }
    // Year 0 is not a valid QDate year, so while no year is chosen all 31 columns are marked as
    // lying after the month's end.
    const bool known = QDate(y, m, 1).isValid();
    for (int day = 1; day <= 31; ++day)
        dayColumns_[day - 1] = known ? timesheet::dayColumn(m, y, day) : timesheet::DayColumn::AfterMonthEnd;
    for (DataGrid* grid : {DBGrid1, DBGrid2, DBGrid3}) {
        // The models do not know that dayColumns_ has changed, and the looks are worked out only
        // when asked for. Without this signal and the repaint below, headings and cells could keep
        // the previous month's colours.
        emit grid->datasetModel()->headerDataChanged(Qt::Horizontal, 0, grid->datasetModel()->columnCount() - 1);
        grid->viewport()->update();
    }
}

// Colours the day headings only; an empty answer for another field or role leaves the model's
// usual look.
QVariant TForm19::titleLook(const QString& field, int role) const {
    const int day = dayOfField(field);
    if (day == 0 || role != Qt::ForegroundRole)
        return {};
    switch (dayColumn(day)) {
    case timesheet::DayColumn::Weekend:
        return QBrush(kWeekendRed);
    case timesheet::DayColumn::AfterMonthEnd:
        return QBrush(kSilver);
    case timesheet::DayColumn::Weekday:
        return QBrush(palette().color(QPalette::WindowText));
    }
    return {};
}

// The view asks once per role, so each call answers one aspect of a cell: font, background or ink.
// An empty answer means the default look. The total column is settled first, as its look does not
// depend on the hours.
QVariant TForm19::DBGrid1DrawColumnCell(const DataGrid& grid, int row, const QString& field, int role) const {
    if (field == QLatin1String("summ")) {
        if (role == Qt::FontRole) {
            QFont bold = DBGrid1->font();
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::BackgroundRole)
            return QBrush(kTotalBackground);
        return {};
    }
    const int day = dayOfField(field);
    // Leaves before the dataset is read, as the view also asks for roles this window does not
    // style.
    if (day == 0 || (role != Qt::FontRole && role != Qt::ForegroundRole && role != Qt::BackgroundRole))
        return {};

    using timesheet::DayColumn;
    const DayColumn column = dayColumn(day);
    // The cell drawn as the selected one (the current cell of the focused grid) is
    // drawn plainly.
    const DatasetModel& model = *grid.datasetModel();
    const int gridColumn = day;   // the name column, then d1 … d31
    const bool selected = grid.isCellInFocus(row, gridColumn);
    // A null or non-numeric value counts as 0 hours.
    const int hours = model.dataset()->valueAt(row, field).toInt();
    const timesheet::CellLook look = timesheet::dayCellLook(hours, column, selected);
    if (selected)
        return {};

    switch (role) {
    case Qt::FontRole: {
        if (!look.bold)
            return {};
        QFont bold = DBGrid1->font();
        bold.setBold(true);
        return bold;
    }
    case Qt::BackgroundRole:
        return look.moneyGreen ? QVariant(QBrush(kMoneyGreen)) : QVariant();
    case Qt::ForegroundRole:
        switch (look.ink) {
        case timesheet::Ink::Silver:
            return QBrush(kSilver);
        case timesheet::Ink::WindowText:
            return QBrush(DBGrid1->palette().color(QPalette::Text));
        // The ink follows the column here: red on a weekend, and after the month's end the grid's
        // own base colour, so that a figure under day 31 of April blends into the background.
        case timesheet::Ink::Column:
            if (column == DayColumn::Weekend)
                return QBrush(kWeekendRed);
            if (column == DayColumn::AfterMonthEnd)
                return QBrush(DBGrid1->palette().color(QPalette::Base));
            return QBrush(DBGrid1->palette().color(QPalette::Text));
        }
    }
    return {};
}

// Rebuilds the month the lists show. Both refusals come before the sheets are closed, so a refused
// rebuild leaves the screen as it was.
void TForm19::Button1Click() {
    const int m = month();
    const int y = year();
    if (!QDate(y, m, 1).isValid()) {
        msg::error(QStringLiteral("Выберите год."));
        return;
    }
    // The database refuses the rebuild of a closed month too, in the same words.
    if (closed_period::hasClosedDay(m, y, closedUntil_)) {
        msg::error(closed_period::refusal(closedUntil_));
        return;
    }
    WaitCursor wait;
    for (int page = 0; page < 3; ++page)
        shiftSheet(page)->close();
    // rebuildMonth reports once, with the month's last day, so in April the bar goes from 1
    // straight to 30.
    PB->setMaximum(timesheet::daysInMonth(m, y));
    PB->setValue(1);
    PB->setVisible(true);
    // Opens the sheets with the parameters left by the last ComboBox1Change; used after success
    // and failure alike.
    auto reopen = [this] {
        PB->setVisible(false);
        for (int page = 0; page < 3; ++page)
            shiftSheet(page)->open();
    };
    try {
        timesheet::rebuildMonth(*DataModule6, m, y, [this](int day) {
            PB->setValue(day);
            // Painted at once, because the event loop does not run while the rebuild holds this
            // thread.
            PB->repaint();
        });
    } catch (...) {
        // The month is as it was: show it again, then let the failure be reported.
        try {
            reopen();
        } catch (...) {
        }
        // A failure to reopen was swallowed above, so what goes on from here is the rebuild's own
        // exception.
        throw;
    }
    reopen();
}

// The export button's caption serves as the progress display; FormActivate puts "Excel" back.
void TForm19::showExportProgress(int written, int total) {
    Button2->setText(ExportProgress::caption(written, total));
}

void TForm19::setOperationsEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button5),
                       static_cast<QWidget*>(Button6), static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2)})
        w->setEnabled(enabled);
}

// The guards are destroyed in reverse order, also when the export throws: the controls are enabled
// again, then the wait cursor ends, then the query is closed.
void TForm19::Button2Click() {
    Dataset& query = Form15->H_Tabel;
    CloseAtScopeEnd closes(query);
    WaitCursor wait;
    // The export lets the window repaint after every row; the operations that would
    // change the lists or the query under it wait until it ends.
    setOperationsEnabled(false);
    struct Reenable {
        TForm19* window;
        ~Reenable() { window->setOperationsEnabled(true); }
    } reenable{this};

    Form15->readMonth(month(), year());
    // After the first row the caption and the window's events come at most every
    // ExportProgress::kShowInterval, and at the last row: for every row they cost
    // more than the rows.
    QElapsedTimer shown;
    timesheet::exportMonth(query, ComboBox1->currentText(), ComboBox2->currentText(),
                           [this, &shown](int written, int total) {
                               // Progress at 0 or 1 rows and at the last row gets past this test.
                               // Of 200 rows, row 2 is skipped if it comes within the interval
                               // after row 1.
                               if (written > 1 && written < total && shown.isValid()
                                   && !shown.hasExpired(ExportProgress::kShowInterval))
                                   return;
                               showExportProgress(written, total);
                               // The call before the first row changes the caption without running
                               // events.
                               if (written > 0)
                                   QCoreApplication::processEvents();
                               // Started after the events are handled, so the time they take does
                               // not use up the interval.
                               shown.start();
                           });
}

// Runs the same queries again with their present parameters; the closed date and the day columns
// stay as ComboBox1Change left them.
void TForm19::Button5Click() {
    for (int page = 0; page < 3; ++page)
        shiftSheet(page)->close();
    for (int page = 0; page < 3; ++page)
        shiftSheet(page)->open();
}

void TForm19::Button6Click() {
    // Closes the query when the preview returns or an exception leaves the method.
    CloseAtScopeEnd closes(Form15->H_Tabel);
    Form15->readMonth(month(), year());
    Form15->preview(this, ComboBox1->currentText(), ComboBox2->currentText());
}

// Neither list emits activated here, so the month is read once, by the call at the end, after both
// selections are in place.
void TForm19::showMonthOf(QDate date) {
    ComboBox1->setCurrentIndex(date.month() - 1);
    // An empty year list has no index 0 to select, hence −1.
    ComboBox2->setCurrentIndex(ComboBox2->count() > 0 ? 0 : -1);
    selectYear(date.year());
    ComboBox1Change();
}

void TForm19::FormActivate() { Button2->setText(QStringLiteral("Excel")); }

// Resets the export caption whenever the window becomes active, then passes the event on so that
// the base class still handles it.
bool TForm19::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(event);
}

// The window is kept and shown again, so a caption left by an earlier export is cleared here too.
void TForm19::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    FormActivate();
}
