#include "journal/record_editor.h"

#include "app/data_module.h"
#include "app/digit_edit.h"
#include "app/forms.h"
#include "app/guard.h"
#include "journal/operation_text.h"
#include "journal/prices.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    return label;
}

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
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

}  // namespace

TForm11::TForm11(QWidget* parent)
    : Window(parent), SmenaIU(DataModule6->ADO_DB, QStringLiteral("SmenaIU")) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QString());
    setFixedSize(782, 123);

    GroupBox1 = new QGroupBox(QStringLiteral("Закрыто мастером"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(4, 0, 774, 88);
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    // The caption alone is bold; the fields inside keep the window's font.
    QWidget* box = new QWidget(GroupBox1);
    box->setGeometry(0, 0, 774, 88);
    QFont plain = font();
    plain.setBold(false);
    box->setFont(plain);

    // First line: worker, operation, quantity, hours, colour.
    Label1 = makeLabel(box, "Label1", QStringLiteral("ФИО"), 8, 16);
    Edit1 = makeEdit<QLineEdit>(box, "Edit1", {8, 30, 210, 21});
    Button3 = makeButton(box, "Button3", QStringLiteral("..."), {220, 30, 22, 21});
    Label2 = makeLabel(box, "Label2", QStringLiteral("Операция"), 250, 16);
    Edit2 = makeEdit<QLineEdit>(box, "Edit2", {250, 30, 330, 21});
    Button4 = makeButton(box, "Button4", QStringLiteral("..."), {582, 30, 22, 21});
    Label3 = makeLabel(box, "Label3", QStringLiteral("Кол-во"), 612, 16);
    Edit3 = makeEdit<DigitEdit>(box, "Edit3", {612, 30, 50, 21});
    Label7 = makeLabel(box, "Label7", QStringLiteral("Время"), 666, 16);
    Edit6 = makeEdit<DigitEdit>(box, "Edit6", {666, 30, 46, 21});
    Edit6->setText(QStringLiteral("0"));
    Label6 = makeLabel(box, "Label6", QStringLiteral("Цвет"), 716, 16);
    Edit5 = makeEdit<DigitEdit>(box, "Edit5", {716, 30, 50, 21});

    // Second line: date, defects and the three prices.
    Label5 = makeLabel(box, "Label5", QStringLiteral("Дата"), 8, 54);
    DTimeP = makeEdit<QDateEdit>(box, "DTimeP", {8, 66, 110, 21});
    DTimeP->setCalendarPopup(true);
    DTimeP->setDate(QDate::currentDate());
    Label4 = makeLabel(box, "Label4", QStringLiteral("Брак"), 124, 54);
    Edit4 = makeEdit<DigitEdit>(box, "Edit4", {124, 66, 50, 21});
    Edit4->setText(QStringLiteral("0"));
    Label8 = makeLabel(box, "Label8", QStringLiteral("Цена база"), 182, 54);
    Edit8 = makeDisplay(box, "Edit8", {182, 66, 90, 21});
    Label10 = makeLabel(box, "Label10", QStringLiteral("Цена итог"), 278, 54);
    Edit7 = makeDisplay(box, "Edit7", {278, 66, 90, 21});
    Label9 = makeLabel(box, "Label9", QStringLiteral("Сумма"), 374, 54);
    Edit9 = makeDisplay(box, "Edit9", {374, 66, 110, 21});

    // Worker and operation are chosen from their lists, never typed.
    for (QLineEdit* chosen : {Edit1, Edit2}) {
        chosen->setReadOnly(true);
        chosen->setFocusPolicy(Qt::NoFocus);
        chosen->setFrame(false);
        chosen->installEventFilter(this);
    }
    for (QLineEdit* number : {Edit3, Edit4, Edit5, Edit6})
        number->installEventFilter(this);

    Button1 = makeButton(this, "Button1", QStringLiteral("Запись"), {614, 94, 80, 25});
    Button2 = makeButton(this, "Button2", QStringLiteral("Отмена"), {698, 94, 80, 25});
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
    case QEvent::MouseButtonPress:
        if (watched == Edit1 || watched == Edit2) {
            // Run after the press has been delivered, so the list opens over a settled window.
            QTimer::singleShot(0, this, app::slot([this, worker = watched == Edit1] {
                                   worker ? Button3Click() : Button4Click();
                               }));
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a typed character is filtered; Tab, Enter, Esc, the arrows and the
        // editing chords (Ctrl+V pastes, checked by the field itself) go on as usual.
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isPrint())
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

void TForm11::FormActivate() {
    Button3->setFocus(Qt::OtherFocusReason);
}

bool TForm11::Edit3KeyPress(QChar key) const { return DigitEdit::acceptsKey(key); }

bool TForm11::Edit4KeyPress(QChar key) const { return DigitEdit::acceptsKey(key); }

void TForm11::Button3Click() {}
void TForm11::Button4Click() {}
void TForm11::Edit6Exit() {}
void TForm11::Button1Click() {}
