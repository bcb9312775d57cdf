#include "app/access_codes.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "app/login_window.h"
#include "rules/roles.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/operation_list.h"
#include "reference/worker_list.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

const QDate kDay(2026, 3, 10);

// The window each of these entries of the journal's menu opens.
const QMap<QString, QString> kOpens{{"N1", "Form5"}, {"N3", "Form3"},  {"N4", "Form4"},
                                    {"N6", "Form8"}, {"N11", "Form19"}, {"N10", "Form18"},
                                    {"N14", "PeriodCloseWindow"}};

struct RoleCode {
    roles::Role role;
    const char* code;
};
const RoleCode kCodes[] = {{roles::Role::Economist, "econom"},
                           {roles::Role::Foreman, "foreman"},
                           {roles::Role::Warehouse, "sklad"},
                           {roles::Role::Administrator, "12345678"}};

void storeCodes() {
    const QList<QPair<QString, QString>> codes{{"economist", "econom"}, {"foreman", "foreman"},
                                               {"warehouse", "sklad"}, {"admin1", "12345678"},
                                               {"admin2", "2468"}};
    for (const auto& [setting, code] : codes)
        QVERIFY(app::codes::store(setting, code));
}

// Every accessible entry under `iface` that stands for an action: the menu bar's
// entries, and, through each menu, the entries of its sub-menus.
void collectEntries(QAccessibleInterface* iface, QList<QAccessibleInterface*>& entries, int depth = 0) {
    if (!iface || depth > 8)
        return;
    if (qobject_cast<QAction*>(iface->object()))
        entries.append(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        collectEntries(iface->child(i), entries, depth + 1);
}

// Every action of a menu bar, sub-menus included, with the menu actions above it.
void collectActions(const QList<QAction*>& actions, QList<QAction*> above, QList<QPair<QAction*, QList<QAction*>>>& out) {
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        out.append({action, above});
        if (auto* menu = action->menu<QMenu*>()) {
            QList<QAction*> deeper = above;
            deeper.append(action);
            collectActions(menu->actions(), deeper, out);
        }
    }
}

// Runs `press` and closes every modal window that opens above `base` meanwhile (as a
// person would close it at once); returns their names. An accessible button press
// clicks a moment later, so the events of a little while are run.
QStringList windowsOpenedBy(QWidget* base, const std::function<void()>& press) {
    QStringList opened;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != base && modal->isVisible()) {
            opened.append(modal->objectName());
            modal->close();
        }
    });
    closer.start();
    press();
    QTest::qWait(300);
    closer.stop();
    return opened;
}

void pressAccessibly(QObject* control) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY2(iface && iface->actionInterface(), qPrintable(control->objectName() + " has no accessible action"));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void pressAccessibly(QAccessibleInterface* iface) {
    QVERIFY(iface->actionInterface());
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Logs in with `code` through the login window; `whileOpen` runs with the journal open.
void logIn(const QString& code, const std::function<void()>& whileOpen) {
    Form23->show();
    auto* edit = Form23->findChild<QLineEdit*>("Edit1");
    edit->clear();
    QTest::keyClicks(edit, code);
    bool opened = false;
    whenModalOpens([&](QWidget* journal) {
        opened = journal == Form1;
        whileOpen();
        journal->close();
    });
    QTest::mouseClick(Form23->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QVERIFY2(opened, "the journal did not open");
}

}  // namespace

Q_DECLARE_METATYPE(roles::Role)

// What the role of the run may not use stays out of reach by every way there is to
// it: the menu and its sub-menus, a trigger (as a shortcut gives), the accessibility
// interface, and the buttons of a list opened to pick from.
class RolePathsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void menuEntries_data() {
        QTest::addColumn<roles::Role>("role");
        QTest::addColumn<QString>("code");
        for (const RoleCode& r : kCodes)
            QTest::addRow("%s", r.code) << r.role << QString::fromLatin1(r.code);
    }
    void menuEntries() {
        QFETCH(roles::Role, role);
        QFETCH(QString, code);
        ProgramFixture program;
        storeCodes();
        const Floor floor(program.db, 1, 1);
        addRecord(program.db, floor, 0, 0, kDay, 1, 8);
        Form1->today = [] { return kDay; };

        logIn(code, [&] {
            QList<QPair<QAction*, QList<QAction*>>> actions;
            collectActions(Form1->MainMenu->actions(), {}, actions);
            QList<QAccessibleInterface*> entries;
            collectEntries(QAccessible::queryAccessibleInterface(Form1->MainMenu), entries);
            QVERIFY(actions.size() >= 10);
            QCOMPARE(entries.size(), actions.size());

            const QMap<QString, QString> before = databaseContents(program.db);
            for (const auto& [action, above] : actions) {
                const QString name = action->objectName();
                bool allowed = roles::roleMayUse(role, roles::RoleWindow::Journal, name);
                for (QAction* menu : above)
                    allowed = allowed && roles::roleMayUse(role, roles::RoleWindow::Journal, menu->objectName());
                QVERIFY2(action->isEnabled() == allowed, qPrintable(name + (allowed ? " is disabled" : " is enabled")));
                if (name == QLatin1String("N5"))
                    continue;   // "Выход" ends the journal; every role has it

                QAccessibleInterface* entry = nullptr;
                for (QAccessibleInterface* e : entries)
                    if (e->object() == action)
                        entry = e;
                QVERIFY2(entry, qPrintable(name + " has no accessible entry"));
                QCOMPARE(entry->state().disabled, !allowed);

                // A forbidden entry opens nothing however it is pressed; an allowed one
                // opens its window (the path is a real one).
                for (const auto& press : {std::function<void()>([&] { pressAccessibly(entry); }),
                                          std::function<void()>([&] { action->trigger(); })}) {
                    const QStringList opened = windowsOpenedBy(Form1, press);
                    if (!allowed)
                        QVERIFY2(opened.isEmpty(), qPrintable(name + " opened " + opened.join(", ")));
                    else if (kOpens.contains(name))
                        QCOMPARE(opened, QStringList{kOpens.value(name)});
                }
            }
            QCOMPARE(program.messages.texts(), QStringList());
            const QMap<QString, QString> after = databaseContents(program.db);
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
        });
    }

    // The journal's own buttons, pressed through the accessibility interface: what the
    // role may not do opens nothing, asks nothing and writes nothing.
    void journalButtons_data() { menuEntries_data(); }
    void journalButtons() {
        QFETCH(roles::Role, role);
        QFETCH(QString, code);
        ProgramFixture program;
        storeCodes();
        const Floor floor(program.db, 1, 1);
        addRecord(program.db, floor, 0, 0, kDay, 1, 8);
        Form1->today = [] { return kDay; };

        logIn(code, [&] {
            const QMap<QString, QString> before = databaseContents(program.db);
            for (const char* name : {"Button1", "Button2", "Button3"}) {
                if (roles::roleMayUse(role, roles::RoleWindow::Journal, QLatin1String(name)))
                    continue;
                auto* button = Form1->findChild<QPushButton*>(name);
                QVERIFY(!button->isEnabled());
                QCOMPARE(windowsOpenedBy(Form1, [&] { pressAccessibly(button); }), QStringList());
            }
            QCOMPARE(program.messages.texts(), QStringList());
            const QMap<QString, QString> after = databaseContents(program.db);
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
        });
    }

    // A list opened to pick a worker or an operation for a record adds and deletes
    // nothing, whoever opened it: its hidden "Добавить" and "Удалить" are out of reach.
    void pickListButtons_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("workers");   // the worker list, else the operations list
        QTest::newRow("foreman, workers") << "foreman" << true;
        QTest::newRow("foreman, operations") << "foreman" << false;
        QTest::newRow("administrator, workers") << "12345678" << true;
    }
    void pickListButtons() {
        QFETCH(QString, code);
        QFETCH(bool, workers);
        ProgramFixture program;
        storeCodes();
        const Floor floor(program.db, 1, 1);
        Form1->today = [] { return kDay; };
        ReferenceList* list = workers ? static_cast<ReferenceList*>(Form5) : Form4;

        QStringList openedFromList;
        bool listOpened = false;
        logIn(code, [&] {
            whenModalOpens([&](QWidget* editor) {
                QCOMPARE(editor, static_cast<QWidget*>(Form11));
                whenModalOpens([&](QWidget* picker) {
                    listOpened = picker == list;
                    for (QPushButton* button : {list->Button1, list->Button3})
                        openedFromList += windowsOpenedBy(list, [&] { pressAccessibly(button); });
                    picker->close();
                });
                QTest::mouseClick(workers ? Form11->Button3 : Form11->Button4, Qt::LeftButton);
                editor->close();
            });
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);   // "Добавить"
        });
        QVERIFY(listOpened);
        QCOMPARE(openedFromList, QStringList());
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.person").toInt(), 1);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.oper").toInt(), 1);
    }
};

QTEST_MAIN(RolePathsTest)
#include "tst_role_paths.moc"
