/*
 * Supplies the worker-specific parts of ReferenceList: the constructor sets the columns, search
 * and layout, and the overrides add, change, pick and delete. Adding and changing go through the
 * shared Form2, which is prepared for its mode before it is shown. The editor writes to the
 * database and not to this dataset, so the list is reopened afterwards.
 */
#include "reference/worker_list.h"

#include "core/data_module.h"
#include "reference/named_by_records.h"
#include "windows/forms.h"
#include "reference/worker_editor.h"

#include <QLineEdit>
#include <QPushButton>

TForm5::TForm5(QWidget* parent) : ReferenceList(DataModule6->Workers, parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Список рабочих"));
    setFixedSize(641, 550);

    setColumns({{QStringLiteral("fio"), QStringLiteral("ФИО"), 300},
                {QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность"), 300}});
    setSearchColumn(QStringLiteral("fio"));
    setSearchKeys(SearchKeys::TypingOnly);
    setDeleteQuestion(QStringLiteral("Удалить работника?"));
    // Several rows can be selected, though nothing acts on more than the current one.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // The grid above a panel of 36 pixels: the three buttons, a gap, the search field,
    // and "Выход" at the right edge.
    DBGrid1->setGeometry(0, 0, 641, 514);
    // The buttons are 75 wide with gaps of 2, so the next ones start at 81 and 158. "Выход" ends
    // at 637, leaving the same 4 pixels at the right edge as the first button has at the left.
    Button1->setGeometry(4, 517, 75, 30);
    Button2->setGeometry(81, 517, 75, 30);
    Button3->setGeometry(158, 517, 75, 30);
    Edit1->setGeometry(279, 521, 241, 21);
    Button4->setGeometry(562, 517, 75, 30);
    setTabOrder(DBGrid1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Edit1);
}

void TForm5::addRow() {
    Form2->prepareToAdd();
    showEditor(Form2);
    reopenAtFirstRow();
}

void TForm5::changeRow() {
    // The row number is noted before the editor opens, and the list goes back to it even when the
    // edit was cancelled.
    const int row = dataset().recNo();
    Form2->prepareToChange(dataset().value(QStringLiteral("id")).toInt(),
                           dataset().value(QStringLiteral("fio")).toString().trimmed(),
                           dataset().value(QStringLiteral("row_version")).toString());
    showEditor(Form2);
    reopenAtRow(row);
}

void TForm5::pickRow() {
    picked_ = PickedWorker{dataset().value(QStringLiteral("id")).toInt(),
                           dataset().value(QStringLiteral("fio")).toString().trimmed()};
}

void TForm5::deleteRow() {
    const int row = dataset().recNo();
    const QVariant id = dataset().value(QStringLiteral("id"));
    // The delete is passed as a callback, so it is deleteUnlessNamed that decides whether it runs.
    // On false the list stays as it is, without reopening. The id is copied out of the dataset
    // beforehand because the callback refers to it.
    if (!named_by_records::deleteUnlessNamed(DataModule6->ADO_DB, named_by_records::Reference::Worker, id.toInt(),
                                             [&id] { Form2->deletePerson(id); }))
        return;
    reopenAtRow(row);
}
