/*
 * Writes a worker's name and department caption to the database, and deletes workers, through one
 * shared command. One of the prepare methods must run before the window is shown: it sets the
 * caption, Tag and the lookups, and for a change also the id and row version. Button1Click then
 * checks the name, builds the statement that Tag selects and hands it to reference_save as a
 * callback. Wheel turns over the window and over a lookup meet in turnWheel, which sends them on
 * as arrow keys to the focused lookup.
 */
#include "reference/worker_editor.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "reference/lookup_combo.h"
#include "reference/reference_save.h"
#include "reference/stored_text.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

namespace {

// The insert names no id, so Button1Click binds just fio and s_staffpos_hl for it.
const QString kInsertPerson = QStringLiteral(
    "insert into accounts_dep.person (fio, s_staffpos_hl) values (:fio, :s_staffpos_hl)");
const QString kUpdatePerson = QStringLiteral(
    "update accounts_dep.person set fio = :fio, s_staffpos_hl = :s_staffpos_hl where id = :id");
const QString kDeletePerson = QStringLiteral("delete from accounts_dep.person where id = :id");
// The person row under the worker list's view, as its list reads its version.
const QString kLockPerson = QStringLiteral(
    "select xmin::text from cmn_contractor.person where id = :id and d_end is null for update");

// accounts_dep.person.fio and s_staffpos_hl are varchar(254).
constexpr int kNameLength = 254;

// The worker editor's labels are bold.
QLabel* boldLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
    QLabel* label = controls::label(parent, name, text, {x, y});
    // A changed copy of the label's own font is set back, so the family and size stay as
    // controls::label left them.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

}  // namespace

// Members are built in the order the class declares them, datasets before their DataSource links,
// so each link gets a dataset that already exists. DataModule6 must exist before this window,
// since its connection goes into the three datasets and the command.
TForm2::TForm2(QWidget* parent)
    : Window(parent), department(DataModule6->ADO_DB, QStringLiteral("department"), this),
      staffpos(DataModule6->ADO_DB, QStringLiteral("staffpos"), this),
      roles(DataModule6->ADO_DB, QStringLiteral("roles"), this),
      DS_department(department, QStringLiteral("DS_department"), this),
      DS_staffpos(staffpos, QStringLiteral("DS_staffpos"), this), DS_roles(roles, QStringLiteral("DS_roles"), this),
      cmd_person(DataModule6->ADO_DB, QStringLiteral("cmd_person")) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Работники"));
    setFixedSize(418, 192);

    // The id after the caption settles the order of rows with equal captions, so they do not
    // change places between two reloads.
    department.setSql(QStringLiteral("select * from cmn_department.department order by s_caption, id"));
    department.setAction(QStringLiteral("Загрузка подразделений"));
    staffpos.setSql(QStringLiteral("select * from hrms_staffpos.staffpos order by s_caption, id"));
    staffpos.setAction(QStringLiteral("Загрузка должностей"));
    roles.setSql(QStringLiteral("select * from adm_role.roles order by s_caption, id"));
    roles.setAction(QStringLiteral("Загрузка ролей"));

    // The group box fills the window above the bottom strip of the two buttons.
    constexpr int kStripHeight = 29;
    // 192 - 29 = 163, so the buttons start at 165 and, 25 high, end at 190, two pixels above the
    // window's bottom. A new window height has to be set both here and in setFixedSize.
    constexpr int kBoxHeight = 192 - kStripHeight;
    const controls::CaptionedBox captioned = controls::captionedBox(this, QStringLiteral("Данные о работнике"),
                                                                    {0, 0, 418, kBoxHeight});
    GroupBox1 = captioned.box;
    QWidget* box = captioned.fields;

    // Four lines of a label over its field, 35 pixels apart, below the box's caption.
    const auto line = [](int n) { return 14 + 35 * n; };
    // The label tops fall at 14, 49, 84 and 119 and each field starts 14 lower, so the last field
    // spans 133 to 154.
    Label1 = boldLabel(box, "Label1", QStringLiteral("ФИО"), 8, line(0));
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, line(0) + 14, 358, 21);
    Label2 = boldLabel(box, "Label2", QStringLiteral("Подразделение"), 8, line(1));
    LCB_department = new LookupCombo(DS_department, QStringLiteral("id"), QStringLiteral("s_caption"), box);
    LCB_department->setObjectName(QStringLiteral("LCB_department"));
    LCB_department->setGeometry(8, line(1) + 14, 358, 21);
    Label3 = boldLabel(box, "Label3", QStringLiteral("Должность"), 8, line(2));
    LCB_staffpos = new LookupCombo(DS_staffpos, QStringLiteral("id"), QStringLiteral("s_caption"), box);
    LCB_staffpos->setObjectName(QStringLiteral("LCB_staffpos"));
    LCB_staffpos->setGeometry(8, line(2) + 14, 358, 21);
    Label4 = boldLabel(box, "Label4", QStringLiteral("Роль"), 8, line(3));
    LCB_roles = new LookupCombo(DS_roles, QStringLiteral("id"), QStringLiteral("s_caption"), box);
    LCB_roles->setObjectName(QStringLiteral("LCB_roles"));
    LCB_roles->setGeometry(8, line(3) + 14, 358, 21);

    // The buttons stand in the strip, clear of its edges.
    Button1 = controls::button(this, "Button1", QStringLiteral("Записать"), {8, kBoxHeight + 2, 75, 25});
    // The dialog's default button also answers Enter, so Enter in the name field runs the same
    // checks and save as a click.
    Button1->setDefault(true);
    Button2 = controls::button(this, "Button2", QStringLiteral("Отмена"), {335, kBoxHeight + 2, 75, 25});

    // Tab goes from the name to the staff position and only then to the department above it,
    // unlike the order on screen. Each call places its second widget after its first, so the calls
    // have to follow the chain.
    setTabOrder(Edit1, LCB_staffpos);
    setTabOrder(LCB_staffpos, LCB_department);
    setTabOrder(LCB_department, LCB_roles);
    setTabOrder(LCB_roles, Button1);
    setTabOrder(Button1, Button2);

    // The wheel moves only the lookup that has the focus, through the window's handlers;
    // a lookup under the pointer does not turn by itself.
    for (LookupCombo* lookup : {LCB_department, LCB_staffpos, LCB_roles}) {
        // StrongFocus takes the focus from Tab and clicks but not from the wheel, so turning the
        // wheel over another lookup does not move the focus there.
        lookup->setFocusPolicy(Qt::StrongFocus);
        lookup->installEventFilter(this);
    }

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm2::prepareToAdd() {
    Edit1->clear();
    setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    // PersonId and PersonVersion may still hold the worker changed last; with Tag 1 Button1Click
    // reads neither.
    Tag = 1;
    reloadLookups();
}

void TForm2::prepareToChange(int personId, const QString& name, const QString& version) {
    setWindowTitle(QStringLiteral("Изменение данных работника"));
    Tag = 2;
    reloadLookups();
    Edit1->setText(name);
    PersonId = personId;
    // The version comes from the list's own read, so it stands for the row as the user saw it
    // there, not as it is when the editor opens.
    PersonVersion = version;
}

void TForm2::reloadLookups() {
    LCB_staffpos->reload();
    LCB_roles->reload();
    LCB_department->reload();
}

void TForm2::deletePerson(const QVariant& id) {
    // Button1Click leaves its own statement in this command, so the text is set again at each use,
    // before the parameters.
    cmd_person.setSql(kDeletePerson);
    cmd_person.setParam(QStringLiteral("id"), id.toInt());
    cmd_person.execute(QStringLiteral("Удаление работника"));
}

void TForm2::FormActivate() { Edit1->setFocus(); }

void TForm2::Button1Click() {
    // Trimming comes before the checks: a name of spaces alone counts as empty, and a tab or line
    // break at either end is dropped instead of refused.
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        msg::error(QStringLiteral("ФИО нужно заполнить!"));
        return;
    }
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. A name of
    // 254 units passes and one of 255 is refused.
    if (name.size() > kNameLength) {
        msg::error(QStringLiteral("ФИО не может быть длиннее %1 символов!").arg(kNameLength));
        return;
    }
    if (stored_text::hasControlCharacters(name)) {
        msg::error(QStringLiteral("ФИО не может содержать управляющие символы!"));
        return;
    }
    const QString position = LCB_department->currentText();
    const bool adding = Tag == 1;
    reference_save::Save save;
    // A change carries the lock query with the id and version of the row being edited. For a new
    // worker there is no stored row to lock, so this part is left unset.
    if (!adding)
        save.change = reference_save::Change{kLockPerson, PersonId, PersonVersion};
    // The lambda refers to the local name, position and mode, so it must not be kept and run after
    // Button1Click has returned.
    save.write = [&] {
        // Statement and parameters have to match: the insert has no :id placeholder, so the id is
        // bound for the update alone.
        cmd_person.setSql(adding ? kInsertPerson : kUpdatePerson);
        if (!adding)
            cmd_person.setParam(QStringLiteral("id"), PersonId);
        cmd_person.setParam(QStringLiteral("fio"), name);
        cmd_person.setParam(QStringLiteral("s_staffpos_hl"), position);
        cmd_person.execute(adding ? QStringLiteral("Добавление работника") : QStringLiteral("Изменение работника"));
    };
    // Namesakes are allowed: no duplicate check; only a server's unique index could
    // refuse one. The list reads its rows again itself.
    reference_save::conclude(*this, reference_save::save(DataModule6->ADO_DB, save),
                             QStringLiteral("Такой работник уже заведен!"), {});
}

void TForm2::FormMouseWheelDown() { sendKeyToFocusedLookup(Qt::Key_Down); }

void TForm2::FormMouseWheelUp() { sendKeyToFocusedLookup(Qt::Key_Up); }

void TForm2::sendKeyToFocusedLookup(int key) {
    for (LookupCombo* lookup : {LCB_roles, LCB_staffpos, LCB_department}) {
        // The window's focus child, which has the focus whenever the window is active.
        if (lookup == focusWidget()) {
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack. With the focus in the name field or on a button no lookup matches, and the
            // wheel step does nothing.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(lookup, &press);
        }
    }
}

// One handler call per wheel step (120 units); finer wheels add up to whole steps.
void TForm2::turnWheel(QWheelEvent* event) {
    // Turning down is negative. Three turns of 40 give one step up at the third; a turn of -300
    // gives two steps down and keeps -60 for the next turn.
    wheelRemainder_ += event->angleDelta().y();
    app::guarded([this] {
        while (wheelRemainder_ <= -120) {
            // The step is taken off before the handler runs, so a handler that throws does not
            // leave it to be repeated at the next turn.
            wheelRemainder_ += 120;
            FormMouseWheelDown();
        }
        while (wheelRemainder_ >= 120) {
            wheelRemainder_ -= 120;
            FormMouseWheelUp();
        }
    });
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && qobject_cast<LookupCombo*>(watched)) {
        turnWheel(static_cast<QWheelEvent*>(event));
        // Returning true keeps the event from the lookup, which would otherwise handle the same
        // turn a second time.
        return true;
    }
    return Window::eventFilter(watched, event);
}

void TForm2::wheelEvent(QWheelEvent* event) {
    turnWheel(event);
    Window::wheelEvent(event);
}

void TForm2::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    FormActivate();
}

bool TForm2::event(QEvent* event) {
    // Coming back from another window also puts the focus in the name field, wherever it was
    // before.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(event);
}
