#pragma once

// Opening a reference list the way its openers do, and the rows the lists show, for
// the reference windows' tests. The list is shown without blocking, so a test can
// type and click into it; its own editors still open modally.
#include "core/dataset.h"
#include "reference/reference_list.h"
#include "program_fixture.h"
#include "test_database.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QtTest>
#include <functional>

namespace list_openers {

// The journal's menu: browse mode; the lists with add and delete get those buttons.
inline void openFromMenu(ReferenceList* list, bool showAddAndDelete) {
    list->Tag = 0;
    list->dataset().open();
    list->Button2->setDefault(false);
    list->Button2->setText(QStringLiteral("Изменить"));
    if (showAddAndDelete) {
        list->Button1->setVisible(true);
        list->Button3->setVisible(true);
    }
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

inline int addWorker(testing::TestDatabase& db, const QString& fio, const QString& position = {}) {
    return db.scalar(QStringLiteral("insert into accounts_dep.person (fio, s_staffpos_hl) values (:fio, :pos) returning id"),
                     {{"fio", fio}, {"pos", position}}).toInt();
}

inline int addProduct(testing::TestDatabase& db, const QString& mark, const QString& massa = QStringLiteral("0")) {
    return db.scalar(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa) values (:mark, cast(:massa as numeric))"
                                    " returning id"),
                     {{"mark", mark}, {"massa", massa}}).toInt();
}

inline int addOperationType(testing::TestDatabase& db, const QString& name) {
    return db.scalar(QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:vid) returning id"), {{"vid", name}})
        .toInt();
}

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
