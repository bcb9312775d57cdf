#include "reference/operation_type_list.h"

#include "core/data_module.h"
#include "windows/forms.h"
#include "reference/operation_editor.h"
#include "reference/operation_type_editor.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
// Operations of the deleted type are left as they are.
const QString kDeleteType = QStringLiteral("delete from accounts_dep.vid_oper where id = :id");
}  // namespace

TForm8::TForm8(QWidget* parent)
    : ReferenceList(DataModule6->Vid_oper, parent), deleteType_(DataModule6->ADO_DB, QStringLiteral("Vid_oper")) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Виды операций"));
    layOutSearchBelowGrid(334, 576);

    setColumns({{QStringLiteral("vid"), QStringLiteral("Операции"), 309}});
    setSearchColumn(QStringLiteral("vid"));
    setSearchKeys(SearchKeys::TypingOnly);
    setDeleteQuestion(QStringLiteral("Удалить вид операции?"));
    Edit1->hide();
}

void TForm8::addRow() {
    Form9->Edit1->clear();
    Form9->setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    Form9->Tag = 1;
    showEditor(Form9);
}

void TForm8::changeRow() {
    Form9->setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    Form9->Tag = 2;
    Form9->Edit1->setText(dataset().value(QStringLiteral("vid")).toString().trimmed());
    showEditor(Form9);
}

void TForm8::pickRow() {
    Form10->Edit2->setText(dataset().value(QStringLiteral("vid")).toString().trimmed());
    Form10->OperTypeId = dataset().value(QStringLiteral("id")).toInt();
}

void TForm8::deleteRow() {
    deleteType_.setSql(kDeleteType);
    deleteType_.setParam(QStringLiteral("id"), dataset().value(QStringLiteral("id")).toInt());
    deleteType_.execute(QStringLiteral("Удаление вида операции"));
    reopenAtFirstRow();
}
