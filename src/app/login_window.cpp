#include "app/login_window.h"

#include "app/access_codes.h"
#include "rules/build_stamp.h"
#include "core/controls.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "app/apply_role.h"
#include "rules/session_name.h"
#include "app/version_gate.h"
#include "journal/shift_journal.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>

TForm23::TForm23(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form23"));
    setWindowTitle(QStringLiteral("Авторизация"));
    setPlacement(Placement::CentredOnScreen);
    setFixedSize(330, 44);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    // The style's mask character is a bullet; the floor's is the asterisk.
    Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Edit1->setGeometry(8, 11, 150, 22);

    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("Вход"), QRect(166, 10, 75, 25));
    Button1->setDefault(true);
    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("Отмена"), QRect(247, 10, 75, 25),
                               controls::Enter::NotPressed);

    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    Edit1->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, app::slot([this] { Button2Click(); }));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The journal's 30-second timer runs the gate from the journal's creation on,
    // also while this window waits for a code.
    if (Form1)
        Form1->versionGate = [] { app::versionGate(); };
}

// The window opens nothing of its own but message boxes, which do not count as an
// activation: it becomes active once, when it appears. Running the activation after
// the window is really shown (not from its show event, which comes before) lets the
// gate's message appear over a visible window, and works the same offscreen.
void TForm23::setVisible(bool visible) {
    const bool appearing = visible && !isVisible();
    Window::setVisible(visible);
    if (appearing)
        FormActivate();
}

void TForm23::FormActivate() {
    // The caption follows the gate: when the gate fails, its error ends the activation
    // and the caption stays as it was.
    app::versionGate([this] { setWindowTitle(app::loginCaption(app::programBuildStamp())); });
}

void TForm23::Button1Click() {
    Form1->ShiftNumber = 1;
    if (const QString why = app::settings::untrustedFileReason(); !why.isEmpty()) {
        msg::error(why);
        return;
    }
    const std::optional<roles::Role> role = app::codes::roleOf(app::codes::trimmed(Edit1->text()));
    if (!role) {
        msg::error(QStringLiteral("Введены неверные данные."));
        return;
    }
    // The journal lists every record whose mark is not "ta": all of them, for every role.
    for (int shift = 1; shift <= 4; ++shift)
        DataModule6->shiftDataset(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    Form1->setForemanRole(*role == roles::Role::Foreman);
    app::applyRole(*role);
    DataModule6->ADO_DB.setSessionName(
        app::sessionName(*role, app::programBuildStamp(), QSysInfo::machineHostName()));
    hide();
    Form1->exec();
    close();
}

void TForm23::Button2Click() { close(); }

void TForm23::Timer1Timer() { app::terminateApplication(); }

void TForm23::keyPressEvent(QKeyEvent* event) {
    // "Отмена" is the cancel button: Esc presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button2->click();
        return;
    }
    Window::keyPressEvent(event);
}
