#include "reference/operation_type_editor.h"

#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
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

const QString kNameTaken = QStringLiteral("Такая операция уже заведена!");

// accounts_dep.vid_oper.vid is varchar(50).
constexpr int kNameLength = 50;

}  // namespace

TForm9::TForm9(QWidget* parent) : Window(parent), post_(DataModule6->ADO_DB, QStringLiteral("Vid_oper")) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QString());
    setFixedSize(418, 92);

    GroupBox1 = new QGroupBox(QStringLiteral("Вид операции"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(4, 0, 410, 56);
    QFont bold = GroupBox1->font();
    bold.setBold(true);
    GroupBox1->setFont(bold);
    // The caption alone is bold; the field keeps the window's font.
    auto* box = new QWidget(GroupBox1);
    box->setGeometry(0, 0, 410, 56);
    QFont plain = font();
    plain.setBold(false);
    box->setFont(plain);

    Label1 = new QLabel(QStringLiteral("Операция"), box);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(6, 24, 60, 21);
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(68, 24, 337, 21);

    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 62, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(335, 62, 75, 25);

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm9::FormActivate() { Edit1->setFocus(); }

void TForm9::Button1Click() {
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        msg::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    if (name.size() > kNameLength) {
        msg::error(QStringLiteral("Название операции не может быть длиннее %1 символов!").arg(kNameLength));
        return;
    }
    if (stored_text::hasCharactersTheDatabaseCannotKeep(name)) {
        msg::error(QStringLiteral("Название операции не может содержать управляющие символы!"));
        return;
    }
    Dataset& types = DataModule6->Vid_oper;
    const bool adding = Tag == 1;
    const int id = types.value(QStringLiteral("id")).toInt();
    SqlParams check{{QStringLiteral("vid"), QLocale().toUpper(name)}};
    if (!adding)
        check.append({QStringLiteral("id"), id});
    if (DataModule6->CheckDuplicate(adding ? kCountSameName : kCountSameNameOfOthers, check, kNameTaken))
        return;

    post_.setSql(adding ? kInsertType : kRenameType);
    post_.setParam(QStringLiteral("vid"), name);
    if (!adding)
        post_.setParam(QStringLiteral("id"), id);
    try {
        post_.execute(adding ? QStringLiteral("Добавление вида операции") : QStringLiteral("Изменение вида операции"));
    } catch (const DbError& e) {
        // Another client wrote a type of this name a moment after the check above.
        if (!e.isUniqueViolation())
            throw;
        msg::error(kNameTaken);
        return;
    }
    types.reopen();
    accept();
}

void TForm9::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    FormActivate();
}

bool TForm9::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(event);
}
