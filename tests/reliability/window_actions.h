#pragma once

// The program's writes as the fault suite does them at the real windows: a record
// added through the record editor, a norm's price typed into the norms window.

#include "floor_rows.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/norm_grid.h"
#include "reference/norms_window.h"
#include "windows/forms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace reliability {

// "Добавить" in the journal (shown by the caller), the editor filled as the worker and
// operation pickers leave it, with 10 pieces and 8 hours, then "Запись"; an editor
// still open after the save (a refusal) is closed. `beforeSave` runs just before the
// click, `afterSave` just after it. False when the record editor did not open.
inline bool addRecordInEditor(const Floor& floor, const std::function<void()>& beforeSave = {},
                              const std::function<void()>& afterSave = {}) {
    bool opened = false;
    testing::whenModalOpens([&](QWidget* window) {
        opened = window == Form11;
        if (!opened)
            return;
        TForm11& editor = *Form11;
        // What the worker and operation pickers write.
        editor.Edit1->setText(QStringLiteral("Рабочий 1"));
        editor.WorkerId = floor.workers.at(0);
        editor.OperationId = floor.operations.at(0);
        editor.ProductId = floor.productOf.at(0);
        editor.FinalPrice = 7;
        editor.Edit2->setText(QStringLiteral("СТ-100; Операция 1; Готовая продукция"));
        QTest::keyClicks(editor.Edit3, QStringLiteral("10"));
        editor.Edit6->clear();
        QTest::keyClicks(editor.Edit6, QStringLiteral("8"));
        if (beforeSave)
            beforeSave();
        QTest::mouseClick(editor.Button1, Qt::LeftButton);
        if (afterSave)
            afterSave();
        if (editor.isVisible())
            QTest::keyClick(&editor, Qt::Key_Escape);
    });
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    return opened;
}

// The norms window opened for the floor's first operation, as the operations list
// opens it, "5,5" typed into the first norm's price and the cell left, which stores
// the norm; `beforeStore` runs just before leaving the cell.
inline void editFirstNormPrice(const Floor& floor, const std::function<void()>& beforeStore = {}) {
    Form22->norm.close();
    Form22->norm.setParam(QStringLiteral("o_id"), floor.operations.at(0));
    QVERIFY_SQL(Form22->norm.open());
    Form22->show();
    NormGrid* grid = Form22->DBGrid1;
    const QModelIndex price = grid->model()->index(0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(price).center());
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : grid->findChildren<QLineEdit*>(QStringLiteral("InplaceEditor")))
        if (open->isVisible())
            editor = open;
    QVERIFY2(editor, "no cell editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("5,5"));
    if (beforeStore)
        beforeStore();
    QTest::keyClick(editor, Qt::Key_Tab);   // leaving the cell stores the norm
    Form22->hide();
}

}  // namespace reliability
