/*
 * Builds a row of filters over a grid of log lines and reads the log again when a filter changes.
 * showPeriod and showRecord set the controls while filling_ is true, so that their signals start
 * no query, and then call reload once. reload turns the controls into a ChangeFilter, keeps the
 * changes it read in changes_ and gives their texts to the model. Printing works from changes_ and
 * the Excel export from the model's lines, so both follow the last listing and do not read the log
 * again.
 */
#include "history/change_history_window.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "core/date_picker.h"
#include "core/guard.h"
#include "core/wait_cursor.h"
#include "history/change_export.h"
#include "history/change_lines.h"
#include "history/change_lines_model.h"
#include "history/change_report.h"
#include "history/change_words.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Everybody who has ever been a worker, also those off the list: their old changes
// are still asked about.
const QString kWorkers = QStringLiteral("select id, s_caption from cmn_contractor.person order by s_caption, id");

// Hands the widget back with its own type, so that creating, naming and assigning it fit in one
// expression.
template <class Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

// No query runs here: the boxes stay empty and the grid has no lines until showPeriod or
// showRecord is called.
ChangeHistoryWindow::ChangeHistoryWindow(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("FormHistory"));
    setWindowTitle(QStringLiteral("История изменений"));
    setPlacement(Placement::WhereFirstOpened);
    buildControls();
    resize(1200, 600);
}

// The signals are connected last, after the controls and the model exist, because reload uses
// nearly all of them.
void ChangeHistoryWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    layout->addLayout(filters);

    DateFrom = named(new DatePicker(this), "DateFrom");
    DateTo = named(new DatePicker(this), "DateTo");
    for (QDateEdit* date : {DateFrom, DateTo})
        date->setCalendarPopup(true);
    WorkerBox = named(new QComboBox(this), "WorkerBox");
    TableBox = named(new QComboBox(this), "TableBox");
    UserBox = named(new QComboBox(this), "UserBox");
    RecordOnly = named(new QCheckBox(this), "RecordOnly");
    WorkerBox->setMinimumWidth(200);
    filters->addWidget(new QLabel(QStringLiteral("с"), this));
    filters->addWidget(DateFrom);
    filters->addWidget(new QLabel(QStringLiteral("по"), this));
    filters->addWidget(DateTo);
    filters->addWidget(WorkerBox);
    filters->addWidget(TableBox);
    filters->addWidget(UserBox);
    filters->addWidget(RecordOnly);
    filters->addStretch();

    ChangesGrid = named(new QTableView(this), "ChangesGrid");
    // A view does not own the model set on it, so the window is made its parent and deletes it.
    model_ = new history::ChangeLinesModel(this);
    ChangesGrid->setModel(model_);
    ChangesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ChangesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChangesGrid->verticalHeader()->hide();
    // Tab moves on to the next control instead of walking through the cells.
    ChangesGrid->setTabKeyNavigation(false);
    // The columns fit the window: each keeps its width but the changes, which take
    // the rest of the width and wrap onto as many lines as they need.
    ChangesGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ChangesGrid->horizontalHeader()->setStretchLastSection(true);
    ChangesGrid->setWordWrap(true);
    // Row heights follow the wrapped text; with fixed heights a long list of changes would be cut
    // off.
    ChangesGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Stops before the last column, whose width comes from stretching. The first seven take
    // 130+100+150+75+90+60+220 = 825 pixels, so in a window 1200 wide the changes get somewhat
    // less than 375.
    for (int c = 0; c + 1 < history::lineColumns().size(); ++c)
        ChangesGrid->setColumnWidth(c, history::lineColumns()[c].width);
    layout->addWidget(ChangesGrid);
    // A child of the viewport, so it lies over the empty cells and takes no room in the window's
    // layout. reload shows and hides it.
    NoChanges = named(new QLabel(QStringLiteral("Изменений нет"), ChangesGrid->viewport()), "NoChanges");
    NoChanges->setAlignment(Qt::AlignCenter);
    NoChanges->hide();
    (new QVBoxLayout(ChangesGrid->viewport()))->addWidget(NoChanges);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Enter belongs to the date pickers and the filters: it presses none of the buttons.
    using controls::Enter;
    PrintButton = controls::button(this, QStringLiteral("PrintButton"), QStringLiteral("Печать"), Enter::NotPressed);
    ExcelButton = controls::button(this, QStringLiteral("ExcelButton"), QStringLiteral("Excel"), Enter::NotPressed);
    CloseButton = controls::button(this, QStringLiteral("CloseButton"), QStringLiteral("Выход"), Enter::NotPressed);
    buttons->addWidget(PrintButton);
    buttons->addWidget(ExcelButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);

    // Shared by the filter signals. The flag is tested when a signal arrives, so one opening lists
    // once, although it may change several controls.
    auto relist = [this] {
        if (!filling_)
            app::guarded([this] { reload(); });
    };
    connect(DateFrom, &QDateEdit::dateChanged, this, relist);
    connect(DateTo, &QDateEdit::dateChanged, this, relist);
    for (QComboBox* box : {WorkerBox, TableBox, UserBox})
        connect(box, &QComboBox::currentIndexChanged, this, relist);
    connect(RecordOnly, &QCheckBox::toggled, this, relist);
    connect(PrintButton, &QPushButton::clicked, this, app::slot([this] { PrintButtonClick(); }));
    connect(ExcelButton, &QPushButton::clicked, this, app::slot([this] { ExcelButtonClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Call it with filling_ set: clearing a box and adding its first item both move the current index
// and would list again. The first item added to an empty box becomes current, which is how an
// opening puts the boxes back to "all".
void ChangeHistoryWindow::fillChoices() {
    Connection& db = DataModule6->ADO_DB;
    WorkerBox->clear();
    // This item carries no id, so filter() recognises it by its index. The two boxes below store
    // an empty string instead, which ChangeFilter takes as no restriction.
    WorkerBox->addItem(QStringLiteral("Все рабочие"));
    QSqlQuery workers = db.exec(kWorkers, {}, QStringLiteral("История изменений: рабочие"));
    while (workers.next())
        WorkerBox->addItem(workers.value(1).toString().trimmed(), workers.value(0).toInt());
    TableBox->clear();
    TableBox->addItem(QStringLiteral("Все таблицы"), QString());
    for (const auto& [table, caption] : history::tableCaptions())
        TableBox->addItem(caption, table);
    UserBox->clear();
    UserBox->addItem(QStringLiteral("Все пользователи"), QString());
    // Without a readable log this adds nothing and the box keeps its first item alone.
    for (const QString& user : history::logUsers(db))
        UserBox->addItem(user, user);
}

void ChangeHistoryWindow::startOpening() { ExcelButton->setText(QStringLiteral("Excel")); }

void ChangeHistoryWindow::showPeriod(const QDate& from, const QDate& to) {
    startOpening();
    filling_ = true;
    fillChoices();
    DateFrom->setDate(from);
    DateTo->setDate(to);
    // Zero means that no record is chosen: filter() and reload() then take the period, whatever
    // the check box says.
    recordId_ = 0;
    RecordOnly->setChecked(false);
    RecordOnly->setVisible(false);
    filling_ = false;
    reload();
}

// The dates are left as they were, since a filter with a row id is read without its period. The
// worker and user boxes stay enabled and can still narrow the record's history.
void ChangeHistoryWindow::showRecord(long long recordId) {
    startOpening();
    filling_ = true;
    fillChoices();
    recordId_ = recordId;
    RecordOnly->setText(QStringLiteral("Только запись №%1").arg(recordId));
    RecordOnly->setChecked(true);
    RecordOnly->setVisible(true);
    filling_ = false;
    reload();
}

history::ChangeFilter ChangeHistoryWindow::filter() const {
    history::ChangeFilter f;
    f.from = DateFrom->date();
    f.to = DateTo->date();
    // Index 0 is "all" and -1 is a box not filled yet; both leave workerId unset.
    if (WorkerBox->currentIndex() > 0)
        f.workerId = WorkerBox->currentData().toInt();
    f.table = TableBox->currentData().toString();
    f.user = UserBox->currentData().toString();
    // The table is set together with the row id and replaces the choice in TableBox, because the
    // same number can be a row of another table too. Clearing the check box returns to the period
    // but keeps recordId_, so ticking it again brings the record back.
    if (recordId_ && RecordOnly->isChecked()) {
        f.table = history::kRecords;
        f.rowId = recordId_;
    }
    return f;
}

void ChangeHistoryWindow::reload() {
    WaitCursor wait;
    // The period choice means nothing for one record's whole history.
    const bool oneRecord = recordId_ && RecordOnly->isChecked();
    // The list's type is spelled out because the pointers are of different classes and no common
    // type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{DateFrom, DateTo, TableBox})
        w->setEnabled(!oneRecord);
    Connection& db = DataModule6->ADO_DB;
    changes_ = history::readChanges(db, filter());
    QList<QStringList> lines;
    // The names are read just when there are lines to word, which spares an empty listing that
    // work.
    if (!changes_.empty()) {
        const history::FloorNames names = history::readFloorNames(db);
        for (const history::Change& change : changes_)
            lines.append(history::lineOf(change, names));
    }
    // One line per change in the order of changes_, so the grid and the printed log agree.
    model_->setLines(std::move(lines));
    NoChanges->setVisible(model_->rowCount() == 0);
}

int ChangeHistoryWindow::lineCount() const { return model_->rowCount(); }

void ChangeHistoryWindow::PrintButtonClick() {
    const history::FloorNames names = history::readFloorNames(DataModule6->ADO_DB);
    // The report is given a plain pointer to these rows, so they must live until preview returns.
    const std::unique_ptr<report::RowList> rows = history::reportRows(changes_, names);
    report::Report rep = history::changeReport(DateFrom->date(), DateTo->date());
    rep.setRows(rows.get());
    rep.preview(this, windowTitle());
}

void ChangeHistoryWindow::ExcelButtonClick() { history::exportToExcel(model_->lines(), ExcelButton); }
