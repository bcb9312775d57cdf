/*
 * Shows up to which date the records are closed and lets the user move that date forward by
 * closing a month or back by reopening one. The date is read from the database on showing, before
 * a reopening and after each attempted move, so the label and the reopen button follow the stored
 * state and not the window's own guess. Both moves ask for confirmation first, and an error from
 * the database is passed on once the date has been read again.
 */
#include "journal/period_close_window.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "core/period_close.h"
#include "rules/closed_period.h"
#include "rules/timesheet_rules.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

namespace {

const QString kCaption = QStringLiteral("Закрытие периода");
const QString kNoReason = QStringLiteral("Укажите причину открытия периода");
const QString kNothingClosed = QStringLiteral("Период не закрыт");

QString dayText(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

// Only an explicit Yes counts as consent; another way out of the box leaves the period as it is.
bool ask(const QString& question) {
    return msg::show({kCaption, question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No})
           == QMessageBox::Yes;
}

}  // namespace

PeriodCloseWindow::PeriodCloseWindow(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("PeriodCloseWindow"));
    setWindowTitle(kCaption);
    setFixedSize(380, 176);

    const controls::CaptionedBox closing = controls::captionedBox(this, kCaption, {4, 0, 372, 80});
    GroupBox1 = closing.box;
    QWidget* box = closing.fields;
    Label1 = controls::label(box, "Label1", QStringLiteral("Закрыт по"), {8, 20, 60, 21});
    Label2 = controls::label(box, "Label2", QString(), {72, 20, 200, 21});
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = controls::label(box, "Label3", QStringLiteral("Закрыть месяц"), {8, 48, 88, 21});
    ComboBox1 = new QComboBox(box);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(100, 48, 100, 21);
    ComboBox1->addItems(timesheet::monthNames());
    SpinEdit1 = new QSpinBox(box);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setGeometry(206, 48, 64, 21);
    // Must come before the year is set: a spin box ends at 99 by default and would cut 2024 down
    // to that.
    SpinEdit1->setRange(2000, 2100);
    Button1 = controls::button(box, "Button1", QStringLiteral("Закрыть"), {286, 46, 78, 25});

    const controls::CaptionedBox reopening =
        controls::captionedBox(this, QStringLiteral("Открытие последнего закрытого месяца"), {4, 84, 372, 56});
    GroupBox2 = reopening.box;
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    // From here on the new controls belong to the second group, so their coordinates count from
    // its field area.
    box = reopening.fields;
    Label4 = controls::label(box, "Label4", QStringLiteral("Причина"), {8, 22, 60, 21});
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(72, 22, 206, 21);
    Button2 = controls::button(box, "Button2", QStringLiteral("Открыть"), {286, 20, 78, 25});

    Button3 = controls::button(this, "Button3", QStringLiteral("Выход"), {298, 146, 78, 25});
    // In a dialog, push buttons are auto-default, and Enter in the reason field would press one of
    // them.
    for (QPushButton* button : {Button1, Button2, Button3})
        button->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, app::slot([this] { Button2Click(); }));
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void PeriodCloseWindow::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored; filling the fields then would overwrite the month the user had chosen.
    if (!event->spontaneous())
        app::guarded([this] { FormShow(); });
}

// The one place that sets closedUntil_. An invalid date means nothing is closed, and there is then
// nothing to reopen.
void PeriodCloseWindow::showClosingDate() {
    closedUntil_ = period_close::closedUntil(DataModule6->ADO_DB);
    Label2->setText(closedUntil_.isValid() ? dayText(closedUntil_) : QStringLiteral("—"));
    Button2->setEnabled(closedUntil_.isValid());
}

void PeriodCloseWindow::FormShow() {
    // Has to run first, as the proposed month is worked out from closedUntil_. Closed up to
    // 31.12.2024, the next day is 01.01.2025, so the year moves on together with the month.
    showClosingDate();
    // The month after the last closed one; with nothing closed, last month.
    const QDate next = closedUntil_.isValid() ? closedUntil_.addDays(1) : QDate::currentDate().addMonths(-1);
    ComboBox1->setCurrentIndex(next.month() - 1);
    SpinEdit1->setValue(next.year());
}

void PeriodCloseWindow::Button1Click() {
    // The list counts months from 0 and QDate from 1, hence the added one; FormShow subtracts it
    // again.
    const QDate until = closed_period::closingDateOf(QDate(SpinEdit1->value(), ComboBox1->currentIndex() + 1, 1));
    if (!ask(QStringLiteral("Закрыть период по %1? Записи и табель по эту дату больше нельзя будет изменить.")
                 .arg(dayText(until))))
        return;
    try {
        period_close::close(DataModule6->ADO_DB, until);
    } catch (...) {
        // The stored date may differ from the one on show when a close fails, so it is read again
        // before the error goes on to the caller.
        showClosingDate();
        throw;
    }
    showClosingDate();
}

void PeriodCloseWindow::Button2Click() {
    // Another client may have moved the date since it was last read; the check, the question and
    // the new date below all rest on this fresh value.
    showClosingDate();
    if (!closedUntil_.isValid()) {
        msg::error(kNothingClosed);
        return;
    }
    const QString reason = Edit1->text().trimmed();
    if (reason.isEmpty()) {
        msg::error(kNoReason);
        Edit1->setFocus();
        return;
    }
    const QDate until = closed_period::reopeningDateOf(closedUntil_);
    // The until date itself stays closed and the day after it is the first one opened: with
    // 29.02.2024 the question names 01.03.2024 as the start.
    if (!ask(QStringLiteral("Открыть период с %1? Закрытым останется период по %2.")
                 .arg(dayText(until.addDays(1)), dayText(until))))
        return;
    try {
        period_close::reopen(DataModule6->ADO_DB, until, reason);
    } catch (...) {
        showClosingDate();
        throw;
    }
    // Reached only on success, so a refused reopening keeps the typed reason for another try.
    Edit1->clear();
    showClosingDate();
}
