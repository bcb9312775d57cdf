#pragma once

// Opening a reference list the way its openers do, and the rows the lists show, for
// the reference windows' tests. The list is shown without blocking, so a test can
// type and click into it; its own editors still open modally. The journal's menu
// itself (the modal showing included) is tested with the journal.
#include "core/dataset.h"
#include "journal/shift_journal.h"
#include "windows/forms.h"
#include "reference/reference_list.h"
#include "program_fixture.h"
#include "test_database.h"
#include "test_floor.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QtTest>
#include <functional>

namespace list_openers {

// As the journal's menu opens the list (browse mode), by the list's own first half of
// the opening.
inline void openFromMenu(ReferenceList* list) {
    list->prepareToBrowse();
    list->show();
}

// An editor choosing one row: pick mode with an empty search field.
inline void openForPick(ReferenceList* list, bool showChoose) {
    list->Tag = 1;
    list->dataset().open();
    list->Button2->setText(QStringLiteral("Выбрать"));
    list->Button2->setDefault(true);
    if (showChoose)
        list->Button2->setVisible(true);
    list->Button1->setVisible(false);
    list->Button3->setVisible(false);
    list->Edit1->setVisible(true);
    list->Edit1->clear();
    list->show();
}

// What the openers do when the list has closed. The operation editor also takes the
// default from "Выбрать" and hides the search field.
inline void closeAfter(ReferenceList* list, bool hideSearch = false) {
    if (list->isVisible())
        list->Button4->click();
    if (hideSearch) {
        list->Button2->setDefault(false);
        list->Edit1->setVisible(false);
    }
    list->dataset().close();
}

// The values of one column in the rows the list shows, in the list's order.
inline QStringList shownValues(const Dataset& dataset, const QString& field) {
    QStringList values;
    for (int row = 0; row < dataset.recordCount(); ++row)
        values.append(dataset.valueAt(row, field).toString());
    return values;
}

// The rows the lists show come from the one floor builder.
using test_floor::addOperationType;
using test_floor::addProduct;
using test_floor::addWorker;

// Acts on the editor that the next click opens modally, then closes it with "Отмена"
// if it is still open, so that a failed check inside cannot leave the test waiting.
inline void onEditor(std::function<void(QDialog*)> act) {
    testing::whenModalOpens([act = std::move(act)](QWidget* window) {
        auto* editor = qobject_cast<QDialog*>(window);
        QVERIFY(editor);
        act(editor);
        if (editor->isVisible())
            editor->reject();
    });
}

// Types the text key by key into the widget, Cyrillic included.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Pastes the text into the widget with Ctrl+V, as a person brings in a long text.
inline void pasteText(QWidget* widget, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

// Selects a row by clicking it, as a person does.
inline void clickRow(ReferenceList* list, int row) {
    const QModelIndex index = list->DBGrid1->model()->index(row, 0);
    QTest::mouseClick(list->DBGrid1->viewport(), Qt::LeftButton, {}, list->DBGrid1->visualRect(index).center());
}

inline void doubleClickRow(ReferenceList* list, int row) {
    const QModelIndex index = list->DBGrid1->model()->index(row, 0);
    const QPoint at = list->DBGrid1->visualRect(index).center();
    QTest::mouseClick(list->DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->DBGrid1->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace list_openers
