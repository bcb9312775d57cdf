/*
 * Runs the journal window over four shift datasets, all loaded for the date in DateT. Activation
 * and date changes go through reloadShiftDatasets, which reads the closing date and then reopens
 * all four; the radio buttons only change ShiftNumber and which open dataset the grid shows.
 * Handlers that change records first ask refusedAsClosed, which compares the date of the shown
 * records with closedUntil_. Windows opened from here end in FormActivate, so the journal comes
 * back on today's date with fresh data.
 */
#include "journal/shift_journal.h"

#include "core/controls.h"
#include "core/data_grid.h"
#include "core/date_picker.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "core/period_close.h"
#include "core/wait_cursor.h"
#include "rules/closed_period.h"
#include "rules/journal_rules.h"
#include "rules/operation_text.h"
#include "rules/prices.h"
#include "rules/number_value.h"
#include "journal/period_close_window.h"
#include "journal/record_delete.h"
#include "journal/record_editor.h"
#include "journal/journal_openers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// DBGrid2DblClick binds :ok to the toggled mark and :id to the current record, so the other
// columns of the row are left as they are.
const QString kUpdateMark = QStringLiteral("update accounts_dep.smena set ok=:ok where id=:id");

// The colours of the shift buttons and the day-off box.
const QColor kChosenShift(0x00, 0x80, 0x00);   // clGreen
const QColor kDayOff(0xFF, 0x00, 0x00);        // clRed
const QColor kAccepted(0x00, 0x80, 0x00);      // clGreen
const QColor kNotAccepted(0xFF, 0x00, 0x00);   // clRed

// Read at each call instead of being a constant: a constant here would be initialised before main
// has created the QApplication.
QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }

// The whole client area below the menu, as the window was laid out.
constexpr int kClientWidth = 1281;
// The rectangles in buildControls are fixed to this size: the grid ends at 38 + 506 = 544, the
// bottom buttons at 552 + 25 = 577, and the grid's right edge at 4 + 1273 = 1277. Changing either
// dimension means moving them too.
constexpr int kClientHeight = 585;

const Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kCentre = Qt::AlignCenter;
// Numbers stand at the right of their cells, as a grid shows numbers by default.
const Qt::Alignment kNumber = Qt::AlignRight | Qt::AlignVCenter;

// Built once on the first call and kept until the program ends, so the returned reference stays
// valid. The first text of each entry is a field name; "ok" must keep its spelling because
// DBGrid2DrawColumnCell matches on it.
const QList<GridColumn>& recordColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 250, kLeft, true},
        {QStringLiteral("marka"), QStringLiteral("Марка изделия"), 260, kLeft, true},
        {QStringLiteral("vid"), QStringLiteral("Операция"), 155, kLeft, true},
        {QStringLiteral("nmn"), QStringLiteral("Вид"), 157, kLeft, true},
        {QStringLiteral("color"), QStringLiteral("Цвет"), 64, kCentre, true},
        {QStringLiteral("time"), QStringLiteral("Часы"), 64, kNumber, true},
        {QStringLiteral("kol_vo"), QStringLiteral("Кол-во"), 57, kNumber, true},
        {QStringLiteral("brak"), QStringLiteral("Брак"), 49, kNumber, true},
        {QStringLiteral("summa"), QStringLiteral("Итого (р.)"), 78, kNumber, true},
        {QStringLiteral("prize"), QStringLiteral("Премия (%)"), 64, kNumber, false},
        {QStringLiteral("ok"), QStringLiteral("OK"), 37, kCentre, true},
        {QStringLiteral("vvod"), QStringLiteral("Заведен"), 72, kCentre, true},
    };
    return columns;
}

// A coloured mark keeps its colour on the selected row too: the colour is the mark's
// meaning, not decoration.
class MarkColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Selected cells are painted with the palette's HighlightedText, which would hide the
    // foreground colour, so that colour is copied there. The base call must come first because it
    // fills the option. A cell without a foreground colour gives an invalid variant and keeps the
    // usual selection text.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant colour = index.data(Qt::ForegroundRole);
        if (colour.canConvert<QBrush>())
            option->palette.setBrush(QPalette::HighlightedText, colour.value<QBrush>());
    }
};

// Changes only the widget's own background role and leaves the rest of its palette. Without
// autoFillBackground a radio button or check box would not paint the colour at all.
void setBackground(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(widget->backgroundRole(), colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

void setBold(QWidget* widget, bool bold) {
    QFont f = widget->font();
    f.setBold(bold);
    widget->setFont(f);
}

// The parent owns the new widget, so the window's raw pointers need no delete. The geometry is in
// the parent's coordinates.
template <class Widget>
Widget* makeControl(QWidget* parent, const char* name, const QRect& geometry) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

// Only creates the action, owned by its parent; it shows nowhere until the caller adds it to a
// menu, menu bar or widget.
QAction* makeItem(QObject* parent, const char* name, const QString& caption) {
    auto* item = new QAction(caption, parent);
    item->setObjectName(QLatin1String(name));
    return item;
}

}  // namespace

// The order of the three build steps matters: buildMenu uses the layout and grid made by
// buildControls, and connectHandlers needs the controls and menu items of both. No dataset is
// touched here; the grid gets its first one in showEvent.
TForm1::TForm1(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Табель"));
    setPlacement(Placement::CentredOnScreen);
    becomeMainWindow();
    buildControls();
    buildMenu();
    connectHandlers();

    // Runs from construction on; until versionGate is set, its ticks do nothing.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, app::slot([this] { Timer1Timer(); }));
    Timer1->start();
}

void TForm1::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes its size from the layout and cannot be resized by the user, which keeps the
    // absolute positions below valid.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(kClientWidth, kClientHeight);
    layout->addWidget(client);

    // Created in tab order: the date first, then the day-off box.
    DateT = makeControl<DatePicker>(client, "DateT", QRect(404, 8, 105, 22));
    // Must stay on: connectHandlers asks for the calendar widget, which is null while the popup is
    // turned off.
    DateT->setCalendarPopup(true);
    DateT->setDate(today());
    CBox1 = makeControl<QCheckBox>(client, "CBox1", QRect(522, 8, 96, 22));
    CBox1->setText(QStringLiteral("Выходной"));

    DBGrid2 = makeControl<DataGrid>(client, "DBGrid2", QRect(4, 38, 1273, 506));
    // A view does not own its delegate; giving the grid as parent is what gets it deleted.
    DBGrid2->setItemDelegate(new MarkColourDelegate(DBGrid2));

    // The four radio buttons share one parent, so Qt makes them exclusive: checking one unchecks
    // the one before it.
    RadioButton1 = makeControl<QRadioButton>(client, "RadioButton1", QRect(4, 8, 90, 22));
    RadioButton1->setText(QStringLiteral("Смена №1"));
    RadioButton2 = makeControl<QRadioButton>(client, "RadioButton2", QRect(98, 8, 90, 22));
    RadioButton2->setText(QStringLiteral("Смена №2"));
    RadioButton3 = makeControl<QRadioButton>(client, "RadioButton3", QRect(192, 8, 90, 22));
    RadioButton3->setText(QStringLiteral("Смена №3"));
    RadioButton4 = makeControl<QRadioButton>(client, "RadioButton4", QRect(286, 8, 104, 22));
    RadioButton4->setText(QStringLiteral("Переработка"));
    // Agrees with ShiftNumber's initial value of 1. The handlers are not connected yet, so this
    // signal reaches nothing and the first button's colour and bold type are set by hand below.
    RadioButton1->setChecked(true);

    // The journal has no default button: Enter belongs to the date picker.
    Button1 = controls::button(client, "Button1", QStringLiteral("Добавить"), QRect(4, 552, 100, 25),
                               controls::Enter::NotPressed);
    Button2 = controls::button(client, "Button2", QStringLiteral("Изменить"), QRect(112, 552, 100, 25),
                               controls::Enter::NotPressed);
    Button3 = controls::button(client, "Button3", QStringLiteral("Удалить"), QRect(220, 552, 100, 25),
                               controls::Enter::NotPressed);
    Button8 = controls::button(client, "Button8", QStringLiteral("Обновить"), QRect(328, 552, 100, 25),
                               controls::Enter::NotPressed);
    Button4 = controls::button(client, "Button4", QStringLiteral("Выход"), QRect(1177, 552, 100, 25),
                               controls::Enter::NotPressed);

    // Beside the date it belongs to, empty while the date is open.
    LabelClosed = makeControl<QLabel>(client, "LabelClosed", QRect(632, 8, 400, 22));
    LabelClosed->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));

    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        setBackground(button, buttonFace());
    setBackground(RadioButton1, kChosenShift);
    setBold(RadioButton1, true);
    // Gives the still unticked box its plain look, for the same reason: no toggled signal has
    // reached the handler.
    CBox1Click();
}

void TForm1::buildMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Keeps the menu inside the window, where the layout places it above the client area, also on
    // platforms with a system-wide menu bar.
    MainMenu->setNativeMenuBar(false);
    layout()->setMenuBar(MainMenu);

    QMenu* references = MainMenu->addMenu(QStringLiteral("Справочники"));
    references->setObjectName(QStringLiteral("N2Menu"));
    N2 = references->menuAction();
    N2->setObjectName(QStringLiteral("N2"));
    N1 = makeItem(references, "N1", QStringLiteral("Рабочие"));
    N3 = makeItem(references, "N3", QStringLiteral("Изделия"));
    N4 = makeItem(references, "N4", QStringLiteral("Цены"));
    N6 = makeItem(references, "N6", QStringLiteral("Операции"));
    N8 = makeItem(references, "N8", QStringLiteral("Внеурочное"));
    references->addActions({N1, N3, N4, N6, N8});

    N11 = makeItem(MainMenu, "N11", QStringLiteral("Табель по времени"));
    MainMenu->addAction(N11);

    QMenu* reports = MainMenu->addMenu(QStringLiteral("Отчеты"));
    reports->setObjectName(QStringLiteral("N7Menu"));
    N7 = reports->menuAction();
    N7->setObjectName(QStringLiteral("N7"));
    N10 = makeItem(reports, "N10", QStringLiteral("Сводные отчеты"));
    N12 = makeItem(reports, "N12", QStringLiteral("История изменений"));
    N13 = makeItem(reports, "N13", QStringLiteral("История записи"));
    N14 = makeItem(reports, "N14", QStringLiteral("Закрытие периода"));
    reports->addActions({N10, N12, N13, N14});
    // The same action serves the menu and the grid, so one connection covers both. With
    // ActionsContextMenu the grid's context menu is made of the actions added to it.
    DBGrid2->addAction(N13);
    DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);

    N5 = makeItem(MainMenu, "N5", QStringLiteral("Выход"));
    MainMenu->addAction(N5);
}

void TForm1::connectHandlers() {
    // The calendar's popup closing is the date change; so is Enter in the picker.
    calendarPopup_ = DateT->calendarWidget()->window();
    calendarPopup_->installEventFilter(this);
    DateT->installEventFilter(this);
    connect(CBox1, &QCheckBox::toggled, this, [this] { CBox1Click(); });

    const std::pair<QRadioButton*, void (TForm1::*)()> shiftButtons[] = {
        {RadioButton1, &TForm1::RadioButton1Click},
        {RadioButton2, &TForm1::RadioButton2Click},
        {RadioButton3, &TForm1::RadioButton3Click},
        {RadioButton4, &TForm1::RadioButton4Click},
    };
    // The init capture copies the member pointer, since a structured binding cannot be captured by
    // name before C++20.
    for (const auto& [button, handler] : shiftButtons)
        connect(button, &QRadioButton::toggled, this, [this, handler = handler](bool checked) {
            // A switch fires toggled twice, for the button going off and for the one going on;
            // acting only on the latter runs shiftChosen once.
            if (checked)
                (this->*handler)();
        });

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, app::slot([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, app::slot([this] { Button3Click(); }));
    connect(Button8, &QPushButton::clicked, this, app::slot([this] { Button8Click(); }));
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // Anywhere in the grid, on a row or on the empty space below the rows; the view's own
    // signal knows only double clicks on a cell.
    DBGrid2->viewport()->installEventFilter(this);

    connect(N1, &QAction::triggered, this, app::slot([this] { N1Click(); }));
    connect(N3, &QAction::triggered, this, app::slot([this] { N3Click(); }));
    connect(N4, &QAction::triggered, this, app::slot([this] { N4Click(); }));
    connect(N6, &QAction::triggered, this, app::slot([this] { N6Click(); }));
    connect(N11, &QAction::triggered, this, app::slot([this] { N11Click(); }));
    connect(N10, &QAction::triggered, this, app::slot([this] { N10Click(); }));
    connect(N12, &QAction::triggered, this, app::slot([this] { N12Click(); }));
    connect(N13, &QAction::triggered, this, app::slot([this] { N13Click(); }));
    connect(N14, &QAction::triggered, this, app::slot([this] { N14Click(); }));
    connect(N5, &QAction::triggered, this, [this] { N5Click(); });
}

// The journal becomes active when it is shown and each time a window opened from it
// closes (see showFromJournal). Message boxes do not count, nor does switching to
// another program, so the platform's activation events are not used.
void TForm1::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Going on would put the date back to today while the user is working on another
    // one.
    if (event->spontaneous())
        return;
    // Needed on the first showing only: FormActivate opens the datasets but does not attach one to
    // the grid. Later showings keep the chosen shift.
    if (!DBGrid2->dataset())
        showShiftDataset();
    app::guarded([this] { FormActivate(); });
}

// Sees the events of the date picker, its calendar popup and the grid's viewport before they do.
// The event type is tested before each cast, because the cast is valid only for that type.
// Everything except Enter in the picker is passed on.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DateT && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            app::guarded([this] { DateTKeyPress(QChar(13)); });
            // Consumes the key, so neither the picker nor the window acts on Enter a second time.
            return true;
        }
    } else if (watched == calendarPopup_ && event->type() == QEvent::Hide) {
        // Hide comes however the popup closes, so the datasets are reloaded even when the date
        // stayed the same.
        app::guarded([this] { DateTChange(); });
    } else if (watched == DBGrid2->viewport() && event->type() == QEvent::MouseButtonDblClick
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        app::guarded([this] { DBGrid2DblClick(); });
    }
    return Window::eventFilter(watched, event);
}

// Puts the journal back on today, so a date chosen before a child window was opened is not kept.
// The day-off box is only ticked here, never cleared; DateTChange sets it both ways.
void TForm1::FormActivate() {
    const QDate day = today();
    DateT->setDate(day);
    if (journal::isWeekend(day))
        CBox1->setChecked(true);
    reloadShiftDatasets();
}

// Gives all four datasets the picker's date, so that a later change of shift needs no query. DateT
// must already hold the new date, because both the closed notice and the "data" parameter are
// taken from it.
void TForm1::reloadShiftDatasets() {
    readClosingDate();
    TDataModule6& dm = *DataModule6;
    for (int shift = 1; shift <= 4; ++shift)
        dm.shiftDataset(shift).close();
    for (int shift = 1; shift <= 4; ++shift) {
        Dataset& dataset = dm.shiftDataset(shift);
        dataset.setParam(QStringLiteral("data"), DateT->date());
        dataset.open();
    }
}

void TForm1::readClosingDate() {
    closedUntil_ = period_close::closedUntil(DataModule6->ADO_DB);
    LabelClosed->setText(closed_period::isClosed(DateT->date(), closedUntil_) ? closed_period::notice(closedUntil_)
                                                                               : QString());
}

// The journal's own look at the closing date it last read; a month closed meanwhile by
// another client is refused by the database with the same words.
bool TForm1::refusedAsClosed() {
    // Checks the date the shown records were loaded for, not the picker's, which can already
    // differ while a new date is being entered. With 30.11 loaded and 01.12 typed but not
    // confirmed, 30.11 decides. The picker's date is used only when the parameter holds no valid
    // date.
    const QDate shown = DataModule6->shiftDataset(ShiftNumber).param(QStringLiteral("data")).toDate();
    if (!closed_period::isClosed(shown.isValid() ? shown : DateT->date(), closedUntil_))
        return false;
    msg::error(closed_period::refusal(closedUntil_));
    return true;
}

void TForm1::DateTChange() {
    {
        // The inner block ends the wait cursor's life before the focus moves to the grid.
        WaitCursor wait;
        reloadShiftDatasets();
        // Follows the new date both ways and replaces a tick set by hand. The toggled signal, sent
        // only on a real change, repaints the box.
        CBox1->setChecked(journal::isWeekend(DateT->date()));
    }
    DBGrid2->setFocus();
}

void TForm1::DateTKeyPress(QChar key) {
    if (key != QChar(13))
        return;
    // Turns the typed text into the picker's date. It has to be done here because eventFilter
    // keeps Enter from the picker, and DateTChange would otherwise read the old date.
    DateT->interpretText();
    DateTChange();
}

// Runs for clicks and for setChecked calls in code alike, since both send toggled.
void TForm1::CBox1Click() {
    const bool dayOff = CBox1->isChecked();
    setBackground(CBox1, dayOff ? kDayOff : buttonFace());
    setBold(CBox1, dayOff);
}

// This handler and the next three check the button's state themselves, so a direct call for an
// unchecked button changes nothing.
void TForm1::RadioButton1Click() {
    if (RadioButton1->isChecked())
        shiftChosen(RadioButton1, 1);
}
void TForm1::RadioButton2Click() {
    if (RadioButton2->isChecked())
        shiftChosen(RadioButton2, 2);
}
void TForm1::RadioButton3Click() {
    if (RadioButton3->isChecked())
        shiftChosen(RadioButton3, 3);
}
void TForm1::RadioButton4Click() {
    if (RadioButton4->isChecked())
        shiftChosen(RadioButton4, 4);
}

// Switching shows another of the four open datasets; nothing is read again.
void TForm1::shiftChosen(QRadioButton* chosen, int shift) {
    // Repaints all four, so the previously chosen button loses its green without having to be
    // remembered.
    for (QRadioButton* button : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        setBackground(button, button == chosen ? kChosenShift : buttonFace());
        setBold(button, button == chosen);
    }
    // Must be set before showShiftDataset, which picks the dataset by this number.
    ShiftNumber = shift;
    showShiftDataset();
}

void TForm1::showShiftDataset() {
    // The style is given to whichever model showDataset returns, so it is set again at each
    // switch. The callback captures this, so the model must not outlive the window.
    DatasetModel* model = DBGrid2->showDataset(&DataModule6->shiftDataset(ShiftNumber), recordColumns());
    model->setCellStyle([this](const DatasetModel& m, int row, const QString& field, int role) -> QVariant {
        return DBGrid2DrawColumnCell(m, row, field, role);
    });
}

// An empty variant leaves a cell with its default look. The colour returned here is the one
// MarkColourDelegate carries over to the selected row.
QVariant TForm1::DBGrid2DrawColumnCell(const DatasetModel& model, int row, const QString& field, int role) const {
    if (field != QLatin1String("ok"))
        return {};
    if (role == Qt::FontRole) {
        QFont font = DBGrid2->font();
        font.setBold(true);
        return font;
    }
    if (role == Qt::ForegroundRole) {
        // Reads the mark of the row being painted, not of the current record, so painting does not
        // depend on the cursor.
        const QString mark = model.dataset()->valueAt(row, QStringLiteral("ok")).toString();
        return QBrush(journal::isAcceptedMark(mark) ? kAccepted : kNotAccepted);
    }
    return {};
}

// Collects the values as they stand at the call. CurrentShiftDataset is null until a handler sets
// it, so it must be set first, as both callers do.
TForm11::Journal TForm1::forRecordEditor() {
    return {CurrentShiftDataset, ShiftNumber, CBox1->isChecked(), this, closedUntil_};
}

// The result of exec is ignored: the datasets are reloaded after a cancelled window too.
void TForm1::showFromJournal(Window* window) {
    window->exec();
    FormActivate();
}

// An empty shift can still be added to, so only a closed date stops this handler, unlike
// Button2Click.
void TForm1::Button1Click() {
    if (refusedAsClosed())
        return;
    CurrentShiftDataset = &DataModule6->shiftDataset(ShiftNumber);
    TForm11& editor = *Form11;
    editor.prepareToAdd(forRecordEditor(), DateT->date());
    showFromJournal(&editor);
}

void TForm1::Button2Click() {
    CurrentShiftDataset = &DataModule6->shiftDataset(ShiftNumber);
    Dataset& records = *CurrentShiftDataset;
    // Taken before the editor opens, because showFromJournal closes and reopens the datasets and
    // the position is lost with them.
    const int row = records.recNo();
    // Emptiness is tested first, so an empty shift gives no message about a closed period.
    if (records.isEmpty() || refusedAsClosed())
        return;

    TForm11& editor = *Form11;
    editor.prepareToChange(forRecordEditor());
    showFromJournal(&editor);
    records.setRecNo(row);
}

// The deletion and the worker's day cell commit together: a failure between them
// leaves both as they were. The cell recomputed is the one of the record's own date
// and shift, whatever the date picker shows meanwhile.
void TForm1::Button3Click() {
    Dataset& records = DataModule6->shiftDataset(ShiftNumber);
    // A null id means there is no record to delete; the handler then ends without a question or a
    // refusal.
    const QVariant id = records.value(QStringLiteral("id"));
    if (id.isNull() || refusedAsClosed())
        return;
    if (msg::askDelete(QStringLiteral("Удалить позицию из списка?")))
        record_delete::deleteRecord(*DataModule6, id.toInt());
    // Runs after either answer, and for this shift's dataset only.
    records.reopen();
}

// Unlike reloadShiftDatasets, this leaves the "data" parameter alone: the datasets reopen on the
// date they were last loaded for, and the picker is not put back to today.
void TForm1::Button8Click() {
    WaitCursor wait;
    readClosingDate();
    TDataModule6& dm = *DataModule6;
    for (int shift = 1; shift <= 4; ++shift)
        dm.shiftDataset(shift).close();
    for (int shift = 1; shift <= 4; ++shift)
        dm.shiftDataset(shift).open();
}

void TForm1::Button4Click() { reject(); }

void TForm1::DBGrid2DblClick() {
    // A foreman's double click is ignored without a message, before anything is read or checked.
    if (foremanRole_)
        return;
    CurrentShiftDataset = &DataModule6->shiftDataset(ShiftNumber);
    Dataset& records = *CurrentShiftDataset;
    if (records.isEmpty() || refusedAsClosed())
        return;
    Command updtOK(DataModule6->ADO_DB, QStringLiteral("updtOK"));
    updtOK.setSql(kUpdateMark);
    updtOK.setParam(QStringLiteral("ok"), journal::toggledMark(records.value(QStringLiteral("ok")).toString()));
    updtOK.setParam(QStringLiteral("id"), records.value(QStringLiteral("id")).toInt());
    updtOK.execute(QStringLiteral("Отметка о приемке"));
    // The toggle adds and removes no row, so the row number taken before the reopening is used to
    // return to the record.
    const int row = records.recNo();
    records.reopen();
    records.setRecNo(row);
}

// A window of another feature, opened through what the application gave; the journal
// is active again afterwards.
void TForm1::openFromJournal(const std::function<void()>& open) {
    // Must block until the opened window closes; otherwise the journal would reload at once,
    // before the user had changed anything.
    open();
    FormActivate();
}

// The lists of the menu maintain their data; most show their add and delete buttons.
void TForm1::N1Click() { openFromJournal(journalOpeners().workers); }
void TForm1::N3Click() { openFromJournal(journalOpeners().products); }
void TForm1::N4Click() { openFromJournal(journalOpeners().prices); }
void TForm1::N6Click() { openFromJournal(journalOpeners().operationTypes); }
// The time sheet opens on the month and year of the journal's date; a year its list
// does not hold gives the nearest listed year.
void TForm1::prepareTimeSheet() { journalOpeners().prepareTimeSheet(DateT->date()); }

void TForm1::finishTimeSheet() {
    DataModule6->H_Tabel_1.close();
    DataModule6->H_Tabel_2.close();
    DataModule6->H_Tabel_3.close();
}

void TForm1::N11Click() {
    // Has to come before the opening, because FormActivate afterwards sets DateT to today and the
    // journal's month would be lost.
    prepareTimeSheet();
    openFromJournal(journalOpeners().showTimeSheet);
    finishTimeSheet();
}

void TForm1::N10Click() {
    // Counted from today, not from the date in the picker.
    const journal::Period period = journal::previousMonth(today());
    openFromJournal([period] { journalOpeners().reports(period.from, period.to); });
}

// The changes of the journal's month up to today.
void TForm1::N12Click() {
    // Read once, so both ends come from the same day, and the month is today's even when DateT
    // shows another. On 31.12.2026 the range is 01.12.2026 to 01.01.2027; the extra day takes in
    // the changes made today.
    const QDate day = today();
    openFromJournal([day] { journalOpeners().changes(QDate(day.year(), day.month(), 1), day.addDays(1)); });
}

void TForm1::N13Click() {
    // The id is copied into the callback before the window opens. Without a record nothing opens
    // and nothing is reloaded.
    const QVariant id = DataModule6->shiftDataset(ShiftNumber).value(QStringLiteral("id"));
    if (id.isNull())
        return;
    openFromJournal([recordId = id.toLongLong()] { journalOpeners().recordChanges(recordId); });
}

// The closing of months, the administrator's: the journal shows afterwards whether its
// date is closed.
void TForm1::N14Click() {
    // Lives on the stack, which works because showFromJournal returns only after the window has
    // closed. The reload that follows reads the closing date again, so LabelClosed and
    // refusedAsClosed use the new one.
    PeriodCloseWindow window(this);
    showFromJournal(&window);
}

void TForm1::N5Click() { reject(); }

void TForm1::Timer1Timer() {
    // Calling an empty std::function throws, so a tick before the gate is set must be skipped.
    if (versionGate)
        versionGate();
}
