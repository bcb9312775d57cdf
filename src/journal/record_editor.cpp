#include "journal/record_editor.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "core/date_picker.h"
#include "core/digit_edit.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/save_messages.h"
#include "rules/closed_period.h"
#include "rules/journal_rules.h"
#include "rules/operation_text.h"
#include "rules/prices.h"
#include "rules/number_value.h"
#include "journal/record_save.h"
#include "journal/journal_openers.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>
#include <optional>

namespace {

template <class Edit>
Edit* makeEdit(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = new Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

// A display-only field: shows a value the editor computes, never takes the focus.
QLineEdit* makeDisplay(QWidget* parent, const char* name, QRect geometry) {
    auto* edit = makeEdit<QLineEdit>(parent, name, geometry);
    edit->setReadOnly(true);
    // No tab stop, but a click focuses it as it focuses every field.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

}  // namespace

TForm11::TForm11(QWidget* parent)
    : Window(parent), SmenaIU(DataModule6->ADO_DB, QStringLiteral("SmenaIU")) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QString());
    setFixedSize(782, 123);

    const controls::CaptionedBox captioned = controls::captionedBox(this, QStringLiteral("Закрыто мастером"), {4, 0, 774, 88});
    GroupBox1 = captioned.box;
    QWidget* box = captioned.fields;

    // First line: worker, operation, quantity, hours, colour.
    Label1 = controls::label(box, "Label1", QStringLiteral("ФИО"), {8, 16});
    Edit1 = makeEdit<QLineEdit>(box, "Edit1", {8, 30, 210, 21});
    Button3 = controls::button(box, "Button3", QStringLiteral("..."), {220, 30, 22, 21});
    Label2 = controls::label(box, "Label2", QStringLiteral("Операция"), {250, 16});
    Edit2 = makeEdit<QLineEdit>(box, "Edit2", {250, 30, 330, 21});
    Button4 = controls::button(box, "Button4", QStringLiteral("..."), {582, 30, 22, 21});
    Label3 = controls::label(box, "Label3", QStringLiteral("Кол-во"), {612, 16});
    Edit3 = makeEdit<DigitEdit>(box, "Edit3", {612, 30, 50, 21});
    Label7 = controls::label(box, "Label7", QStringLiteral("Время"), {666, 16});
    Edit6 = makeEdit<DigitEdit>(box, "Edit6", {666, 30, 46, 21});
    Edit6->setText(QStringLiteral("0"));
    Label6 = controls::label(box, "Label6", QStringLiteral("Цвет"), {716, 16});
    Edit5 = makeEdit<DigitEdit>(box, "Edit5", {716, 30, 50, 21});
    // Until a paint operation is chosen there is no colour to give.
    Edit5->setEnabled(false);
    Label6->setEnabled(false);

    // Second line: date, defects and the three prices.
    Label5 = controls::label(box, "Label5", QStringLiteral("Дата"), {8, 54});
    DTimeP = makeEdit<DatePicker>(box, "DTimeP", {8, 66, 110, 21});
    DTimeP->setCalendarPopup(true);
    DTimeP->setDate(QDate::currentDate());
    Label4 = controls::label(box, "Label4", QStringLiteral("Брак"), {124, 54});
    Edit4 = makeEdit<DigitEdit>(box, "Edit4", {124, 66, 50, 21});
    Edit4->setText(QStringLiteral("0"));
    Label8 = controls::label(box, "Label8", QStringLiteral("Цена база"), {182, 54});
    Edit8 = makeDisplay(box, "Edit8", {182, 66, 90, 21});
    Label10 = controls::label(box, "Label10", QStringLiteral("Цена итог"), {278, 54});
    Edit7 = makeDisplay(box, "Edit7", {278, 66, 90, 21});
    Label9 = controls::label(box, "Label9", QStringLiteral("Сумма"), {374, 54});
    Edit9 = makeDisplay(box, "Edit9", {374, 66, 110, 21});

    // Worker and operation are chosen from their lists, never typed. They are no tab
    // stops, but a click focuses them: the field left by that click (the quantity, say)
    // runs its exit as when any other field is clicked.
    for (QLineEdit* chosen : {Edit1, Edit2}) {
        chosen->setReadOnly(true);
        chosen->setFocusPolicy(Qt::ClickFocus);
        chosen->setFrame(false);
        chosen->installEventFilter(this);
    }
    for (QLineEdit* number : {Edit3, Edit4, Edit5, Edit6})
        number->installEventFilter(this);

    Button1 = controls::button(this, "Button1", QStringLiteral("Запись"), {614, 94, 80, 25});
    Button2 = controls::button(this, "Button2", QStringLiteral("Отмена"), {698, 94, 80, 25});
    Button1->setDefault(true);

    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Edit3);
    setTabOrder(Edit3, Edit6);
    setTabOrder(Edit6, Edit5);
    setTabOrder(Edit5, DTimeP);
    setTabOrder(DTimeP, Edit4);
    setTabOrder(Edit4, Button1);
    setTabOrder(Button1, Button2);

    connect(Button3, &QPushButton::clicked, this, app::slot([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, app::slot([this] { Button4Click(); }));
    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    // Esc and the close box reach reject() as well: nothing written, nothing emptied.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// The digit filter, the clicks on the two chosen-value fields and leaving the
// quantity or the hours field.
bool TForm11::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // A click on the worker or the operation opens its list, as "..." does.
        if ((watched == Edit1 || watched == Edit2)
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            app::guarded([this, worker = watched == Edit1] { worker ? Button3Click() : Button4Click(); });
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a typed character is filtered; Tab, Enter, Esc, the arrows and the
        // editing chords (Ctrl+V pastes, checked by the field itself) go on as usual.
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isPrint()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            break;
        if (watched == Edit3 || watched == Edit5)
            return !Edit3KeyPress(text.at(0));
        if (watched == Edit4 || watched == Edit6)
            return !Edit4KeyPress(text.at(0));
        break;
    }
    case QEvent::FocusOut: {
        // Leaving the field for another control of this window, not the window
        // losing the focus to a list or a message box over it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if ((watched == Edit3 || watched == Edit6) && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason)
            app::guarded([this] { Edit6Exit(); });
        break;
    }
    default:
        break;
    }
    return Window::eventFilter(watched, event);
}

bool TForm11::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(event);
}

void TForm11::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    // Offscreen there may be no activation at all; the focus must be right anyway.
    FormActivate();
}

// A list over this window has closed. A desktop's window manager would make this
// window active again by itself; not every platform does (offscreen), so ask for it.
void TForm11::becomeActiveAgain() {
    activateWindow();
    FormActivate();
}

void TForm11::FormActivate() {
    Button3->setFocus(Qt::OtherFocusReason);
}

bool TForm11::Edit3KeyPress(QChar key) const { return DigitEdit::acceptsKey(key); }

bool TForm11::Edit4KeyPress(QChar key) const { return DigitEdit::acceptsKey(key); }

// The journal's current shift dataset: the one the record is saved into and, in change
// mode, whose current row is the record being changed.
Dataset& TForm11::recordDataset() const {
    if (journal_.records)
        return *journal_.records;
    return DataModule6->shiftDataset(journal_.shift);
}

void TForm11::prepareToAdd(const Journal& journal, QDate date) {
    journal_ = journal;
    setWindowTitle(QStringLiteral("Заведение новой позиции"));
    Tag = 1;
    DTimeP->setDate(date);
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    Edit4->setText(QStringLiteral("0"));
    Edit5->clear();
    Edit6->setText(QStringLiteral("0"));
}

void TForm11::prepareToChange(const Journal& journal) {
    journal_ = journal;
    const Dataset& records = recordDataset();
    auto text = [&records](const char* field) { return records.value(QLatin1String(field)).toString().trimmed(); };
    setWindowTitle(QStringLiteral("Изменение данных о позиции"));
    Tag = 2;
    DTimeP->setDate(records.value(QStringLiteral("data")).toDate());
    Edit1->setText(text("fio"));
    Edit2->setText(operation_text::compose(text("marka"), text("vid"), records.value(QStringLiteral("naimen")).toInt()));
    Edit3->setText(text("kol_vo"));
    Edit4->setText(text("brak"));
    const bool paint = operation_text::isPaintOperation(text("vid"));
    Edit5->setEnabled(paint);
    Label6->setEnabled(paint);
    Edit5->setText(paint ? text("color") : QString());
    Edit6->setText(QString::number(records.value(QStringLiteral("time")).toInt()));
    const double price = numbers::requireDouble(records.value(QStringLiteral("cena")), QStringLiteral("Цена"));
    const double quantity = numbers::requireDouble(records.value(QStringLiteral("kol_vo")), QStringLiteral("Кол-во"));
    Edit7->setText(prices::priceText(price));
    Edit9->setText(prices::priceText(quantity * price));
    WorkerId = records.value(QStringLiteral("w_id")).toInt();
    ProductId = records.value(QStringLiteral("i_id")).toInt();
    OperationId = records.value(QStringLiteral("o_id")).toInt();
    FinalPrice = price;
    BasePrice.reset();
}

void TForm11::Button3Click() {
    DataModule6->Workers.open();
    if (const auto worker = journalOpeners().pickWorker()) {
        Edit1->setText(worker->name);
        WorkerId = worker->id;
    }
    DataModule6->Workers.close();
    becomeActiveAgain();
}

void TForm11::Button4Click() {
    const std::optional<int> startAt =
        Tag == 1 ? std::nullopt : std::optional<int>(recordDataset().value(QStringLiteral("o_id")).toInt());
    const OperationPick answer = journalOpeners().pickOperation(startAt);
    BasePrice = answer.currentBasePrice;
    // What follows the pick runs whether an operation was chosen or not.
    if (const auto& operation = answer.picked) {
        ProductId = operation->productId;
        OperationId = operation->operationId;
        ProductKind = operation->kind;
        FinalPrice = prices::finalPrice(operation->basePrice, journal_.dayOff, journal_.shift);
        Edit2->setText(operation->text);
    }

    const bool paint = operation_text::isPaintOperation(Edit2->text());
    if (!paint)
        Edit5->clear();
    Edit5->setEnabled(paint);
    Label6->setEnabled(paint);
    Edit6Exit();
    becomeActiveAgain();
}

void TForm11::Edit6Exit() {
    if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
    if (Edit3->text().isEmpty())
        Edit3->setText(QStringLiteral("0"));
    Edit7->setText(prices::priceText(FinalPrice));
    Edit8->setText(BasePrice ? prices::priceText(*BasePrice) : QString());
    // Defects are not subtracted here; the journal's sum does that.
    Edit9->setText(prices::priceText(Edit3->text().trimmed().toDouble() * FinalPrice));
}

namespace {

const QString kFillAll = QStringLiteral("Все поля должны быть заполнены!");
const QString kDuplicate = QStringLiteral("Позиция с такими параметрами уже заведена!");
const QString kTooLarge = QStringLiteral("Слишком большое число: такое значение не помещается в базу данных!");
const QString kRecordGone = QStringLiteral("Позиция уже удалена из списка!");
const QString kDefectsOverQuantity = QStringLiteral("Брак не может быть больше количества!");
const QString kPriceChanged = QStringLiteral("Цены операции изменились! Выберите операцию заново.");

// The whole number in a digits-only field, or a refusal naming the field when it does
// not fit a 32-bit integer or is above `largest`.
std::optional<int> wholeNumber(const QLineEdit* edit, const QLabel* label,
                               int largest = std::numeric_limits<int>::max()) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (ok && value >= 0 && value <= largest)
        return value;
    msg::error(QStringLiteral("В поле \"%1\" должно быть целое число не больше %2!").arg(label->text()).arg(largest));
    return std::nullopt;
}

}  // namespace

// The record as the fields give it, or nothing after the message about the first
// field that is empty or does not hold a number that fits.
std::optional<record_save::Record> TForm11::readRecord() const {
    const bool paint = operation_text::isPaintOperation(Edit2->text());
    QList<const QLineEdit*> required{Edit1, Edit2, Edit3, Edit4};
    if (paint)
        required.append(Edit5);
    required.append(Edit6);
    for (const QLineEdit* edit : required) {
        if (edit->text().trimmed().isEmpty()) {
            msg::error(kFillAll);
            return std::nullopt;
        }
    }

    record_save::Record record;
    record.workerId = WorkerId;
    record.productId = ProductId;
    record.operationId = OperationId;
    record.price = prices::round4(FinalPrice);
    if (Edit5->text().trimmed().isEmpty()) {
        record.colour = 0;
    } else if (const auto colour = wholeNumber(Edit5, Label6)) {
        record.colour = *colour;
    } else {
        return std::nullopt;
    }
    const auto quantity = wholeNumber(Edit3, Label3);
    if (!quantity)
        return std::nullopt;
    const auto defects = wholeNumber(Edit4, Label4);
    if (!defects)
        return std::nullopt;
    // The records of a worker's date and shift add up into one time sheet day cell;
    // the server holds a record to the hours of one day as well.
    const auto hours = wholeNumber(Edit6, Label7, journal::kHoursOfADay);
    if (!hours)
        return std::nullopt;
    // The pay is (quantity - defects) x price: the defective pieces are part of the
    // quantity, as the server holds every record to.
    if (*defects > *quantity) {
        msg::error(kDefectsOverQuantity);
        return std::nullopt;
    }
    record.quantity = *quantity;
    record.defects = *defects;
    record.hours = *hours;
    record.date = DTimeP->date();
    record.shift = journal_.shift;
    return record;
}

// The journal's records read again at the row they were on, and the time sheet read
// afresh when it opens next.
void TForm11::rereadAfterSave(Dataset& records) {
    DataModule6->H_Tabel_1.close();
    DataModule6->H_Tabel_2.close();
    DataModule6->H_Tabel_3.close();
    const int recNo = records.recNo();
    records.reopen();
    if (records.recordCount() >= 1 && recNo >= 1)
        records.setRecNo(recNo);
}

// Read, save (which checks for a duplicate in its own transaction), then say what the
// save found or show the saved record in the journal.
void TForm11::Button1Click() {
    const std::optional<record_save::Record> record = readRecord();
    if (!record)
        return;
    // A date moved into a closed month is said before the database refuses it.
    if (closed_period::isClosed(record->date, journal_.closedUntil)) {
        msg::error(closed_period::refusal(journal_.closedUntil));
        return;
    }
    Dataset& records = recordDataset();
    std::optional<int> changedId;
    QString seenVersion;
    if (Tag != 1) {
        changedId = records.value(QStringLiteral("id")).toInt();
        seenVersion = records.value(QStringLiteral("row_version")).toString();
    }

    record_save::Outcome outcome;
    try {
        outcome = record_save::save(*DataModule6, SmenaIU, *record, changedId, seenVersion);
    } catch (const DbError& e) {
        if (!e.isOutOfRange())
            throw;
        msg::error(kTooLarge);
        return;
    }
    switch (outcome) {
    case record_save::Outcome::Duplicate:
        msg::error(kDuplicate);
        return;
    case record_save::Outcome::RecordGone:
        msg::error(kRecordGone);
        return;
    case record_save::Outcome::ChangedMeanwhile:
    case record_save::Outcome::MayBeWritten:
        // Nothing to repeat blindly: the editor closes and the journal shows the record
        // as the database now holds it.
        msg::error(outcome == record_save::Outcome::MayBeWritten ? save_messages::kMayBeWritten
                                                                 : save_messages::kChangedMeanwhile);
        reject();
        rereadAfterSave(records);
        return;
    case record_save::Outcome::PriceNotFromNorms:
        msg::error(kPriceChanged);
        return;
    case record_save::Outcome::Saved:
        break;
    }

    rereadAfterSave(records);

    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9})
        edit->clear();
    reject();
}
