/*
 * Lists the operation types and supplies the steps for adding, renaming, picking and deleting that
 * ReferenceList leaves to its subclasses. Adding and renaming go through Form9, which does the
 * storing itself; deleting is done here. In pick mode the chosen id and name go back to the
 * opener, such as the operation editor.
 */
#include "reference/operation_type_list.h"

#include "core/data_module.h"
#include "reference/named_by_records.h"
#include "windows/forms.h"
#include "reference/operation_type_editor.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
// Operations of the deleted type are left as they are (a type that records name
// through its operations is not deleted).
const QString kDeleteType = QStringLiteral("delete from accounts_dep.vid_oper where id = :id");
}  // namespace

TForm8::TForm8(QWidget* parent)
    : ReferenceList(DataModule6->Vid_oper, parent), deleteType_(DataModule6->ADO_DB, QStringLiteral("Vid_oper")) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Виды операций"));
    layOutSearchBelowGrid(334, 576, 529);

    setColumns({{QStringLiteral("vid"), QStringLiteral("Операции"), 309}});
    setSearchColumn(QStringLiteral("vid"));
    setSearchKeys(SearchKeys::TypingOnly);
    setDeleteQuestion(QStringLiteral("Удалить вид операции?"));
    Edit1->hide();
}

void TForm8::addRow() {
    Form9->prepareToAdd();
    showEditor(Form9);
}

// Only the name is passed on. Form9 takes the id and the row version from this list's current row
// when it saves, so that row has to stay current until then.
void TForm8::changeRow() {
    Form9->prepareToChange(dataset().value(QStringLiteral("vid")).toString().trimmed());
    showEditor(Form9);
}

// Copies the values out of the row, so the opener can close the dataset and still use them.
void TForm8::pickRow() {
    picked_ = PickedOperationType{dataset().value(QStringLiteral("id")).toInt(),
                                  dataset().value(QStringLiteral("vid")).toString().trimmed()};
}

// The delete statement is handed over as a function and the result tells whether the type was
// deleted. If it was not, the list stays on its row.
void TForm8::deleteRow() {
    const int id = dataset().value(QStringLiteral("id")).toInt();
    if (!named_by_records::deleteUnlessNamed(DataModule6->ADO_DB, named_by_records::Reference::OperationType, id,
                                             [this, id] {
                                                 deleteType_.setSql(kDeleteType);
                                                 deleteType_.setParam(QStringLiteral("id"), id);
                                                 deleteType_.execute(QStringLiteral("Удаление вида операции"));
                                             }))
        return;
    // The row that was current no longer exists, so the list is read again and starts from the
    // top.
    reopenAtFirstRow();
}
