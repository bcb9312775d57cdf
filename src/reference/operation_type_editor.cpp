/*
 * Takes the name of one operation type and stores it in accounts_dep.vid_oper, as a new row or as
 * a new name for the current row of the types list. The list calls prepareToAdd or prepareToChange
 * first, and the Tag set there selects the statements used on saving. The name is checked for
 * being empty, too long or holding control characters before reference_save receives the duplicate
 * count and the write step.
 */
#include "reference/operation_type_editor.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "reference/reference_save.h"
#include "reference/stored_text.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// Another type with the same name in any letter case.
const QString kCountSameName =
    QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where upper(vid) = upper(:vid)");
// When renaming, the type itself is left out.
const QString kCountSameNameOfOthers = kCountSameName + QStringLiteral(" and id <> :id");
const QString kInsertType = QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:vid)");
const QString kRenameType = QStringLiteral("update accounts_dep.vid_oper set vid = :vid where id = :id");

// xmin changes with every update of the row, so it serves as the row's version; the lock keeps it
// from changing again before the rename.
const QString kLockType = QStringLiteral("select xmin::text from accounts_dep.vid_oper where id = :id for update");

const QString kNameTaken = QStringLiteral("Такая операция уже заведена!");

// accounts_dep.vid_oper.vid is varchar(50).
constexpr int kNameLength = 50;

}  // namespace

TForm9::TForm9(QWidget* parent) : Window(parent), post_(DataModule6->ADO_DB, QStringLiteral("Vid_oper")) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QString());
    setFixedSize(418, 92);

    // The box ends at y = 56 and the buttons run from 62 to 87, inside the fixed height of 92. The
    // label and the field are children of the inner widget, so their positions count from its
    // corner.
    const controls::CaptionedBox captioned = controls::captionedBox(this, QStringLiteral("Вид операции"), {4, 0, 410, 56});
    GroupBox1 = captioned.box;
    QWidget* box = captioned.fields;

    Label1 = controls::label(box, "Label1", QStringLiteral("Операция"), {6, 24, 60, 21});
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(68, 24, 337, 21);
    Edit1->setFrame(false);

    Button1 = controls::button(this, "Button1", QStringLiteral("Записать"), {8, 62, 75, 25});
    Button1->setDefault(true);
    Button2 = controls::button(this, "Button2", QStringLiteral("Отмена"), {335, 62, 75, 25});

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm9::prepareToAdd() {
    Edit1->clear();
    setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    Tag = 1;
}

void TForm9::prepareToChange(const QString& name) {
    setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    Tag = 2;
    Edit1->setText(name);
}

void TForm9::FormActivate() { Edit1->setFocus(); }

// The trimmed name is the one that is checked and stored, so spaces at the ends never reach the
// table.
void TForm9::Button1Click() {
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        msg::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    // size() counts UTF-16 units, so a character outside the basic plane counts as two. The limit
    // can be stricter than the column's but not looser: 50 units pass, 51 are refused.
    if (name.size() > kNameLength) {
        msg::error(QStringLiteral("Название операции не может быть длиннее %1 символов!").arg(kNameLength));
        return;
    }
    // Trimming strips whitespace only at the ends, so a tab in the middle of a pasted name gets
    // this far.
    if (stored_text::hasControlCharacters(name)) {
        msg::error(QStringLiteral("Название операции не может содержать управляющие символы!"));
        return;
    }
    Dataset& types = DataModule6->Vid_oper;
    const bool adding = Tag == 1;
    const int id = types.value(QStringLiteral("id")).toInt();
    // Upper case is only for the comparison, where "Резка" and "РЕЗКА" count as the same name; the
    // write below stores the name as typed.
    SqlParams check{{QStringLiteral("vid"), QLocale().toUpper(name)}};
    // Leaving out the type's own id lets a rename change nothing but the letter case.
    if (!adding)
        check.append({QStringLiteral("id"), id});
    reference_save::Save save;
    save.duplicateCount = adding ? kCountSameName : kCountSameNameOfOthers;
    save.duplicateParams = check;
    if (!adding)
        save.change = reference_save::Change{kLockType, id, types.value(QStringLiteral("row_version")).toString()};
    save.write = [&] {
        // One command serves both statements, so its text is chosen at each save; only the rename
        // has an :id to fill.
        post_.setSql(adding ? kInsertType : kRenameType);
        post_.setParam(QStringLiteral("vid"), name);
        if (!adding)
            post_.setParam(QStringLiteral("id"), id);
        post_.execute(adding ? QStringLiteral("Добавление вида операции") : QStringLiteral("Изменение вида операции"));
    };
    reference_save::conclude(*this, reference_save::save(DataModule6->ADO_DB, save), kNameTaken,
                             [&types] { types.reopen(); });
}

void TForm9::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    FormActivate();
}

// The name field gets the focus again whenever the window becomes active, not just when it is
// first shown.
bool TForm9::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(event);
}
