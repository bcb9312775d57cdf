/*
 * Checks the look and keyboard use of the program's windows with Qt Test: captions, sizes,
 * placement, cut controls, column widths, fonts and the Tab order. Each test that opens a window
 * builds a ProgramFixture, adds the rows it needs to the fixture's database and then opens the
 * window, mostly from the journal Form1. A modal window holds up the call that opens it, so its
 * checks go into a callback handed to whenModalOpens beforehand, and that callback has to close
 * the window. As a failed QVERIFY or QCOMPARE only leaves the function it stands in, many
 * callbacks set a `checked` flag at their end, which the test verifies after the window has
 * closed.
 */
#include "../reference/list_openers.h"
#include "test_floor.h"
#include "app/login_window.h"
#include "app/program_info.h"
#include "core/data_grid.h"
#include "core/data_module.h"
#include "core/data_source.h"
#include "core/window.h"
#include "history/change_history_window.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/lookup_combo.h"
#include "reference/norm_grid.h"
#include "reference/norms_window.h"
#include "reference/operation_editor.h"
#include "reference/operation_list.h"
#include "reference/operation_type_editor.h"
#include "reference/operation_type_list.h"
#include "reference/product_editor.h"
#include "reference/product_list.h"
#include "reference/worker_editor.h"
#include "reference/worker_list.h"
#include "reports/export_progress.h"
#include "reports/reports_window.h"
#include "timesheet/timesheet_window.h"
#include "windows/forms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QtTest>

#include <functional>

using namespace testing;
using namespace Qt::StringLiterals;

namespace {

QWidget* focused() { return QApplication::focusWidget(); }

// A missing focus fails the test here, but QVERIFY returns from this helper only: the caller goes
// on with its next line.
void press(int key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* target = focused();
    QVERIFY(target);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// The objectNames of the controls that Tab (or Shift+Tab) reaches from the control
// that has the focus, one press each, until it is back where it started or after
// `limit` presses.
QStringList tabStops(bool backwards = false, int limit = 30) {
    // The control it starts from is the last entry, not the first: from A in a window of A, B and
    // C the result is B, C, A. Expected lists have to be written the same way.
    QStringList stops;
    QWidget* start = focused();
    // Without a focus there is nothing to press on; the one odd entry makes the caller's
    // comparison fail with a readable text.
    if (!start)
        return {u"(no focus)"_s};
    // The limit ends the loop when the order runs into a circle that leaves out the starting
    // control.
    for (int i = 0; i < limit; ++i) {
        // The focus is asked for anew at each press, since the press before has moved it. Qt
        // reports Shift+Tab as Key_Backtab with the Shift modifier, so the backwards way needs
        // both.
        QTest::keyClick(focused(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* now = focused();
        stops.append(now ? now->objectName() : u"(none)"_s);
        if (now == start)
            break;
    }
    return stops;
}

// Adds up in doubled coordinates and halves once, so the half pixel of an odd size is rounded only
// at the end: x 10 and width 5 give 25 / 2 = 12.5, rounded to 13, where QRect::center() would give
// 12.
QPoint centreOf(const QRect& r) { return QPoint(2 * r.x() + r.width(), 2 * r.y() + r.height()) / 2; }

// Every shown control lies wholly inside the control it stands in, and every button's
// caption fits between the button's frames: nothing is cut at the window's own size.
// The cells of grids are not controls and are looked at by the grid checks.
void verifyNothingCut(QWidget* window) {
    // Searches the whole tree below the window, not just its direct children, so controls inside
    // group boxes are each compared with their own parent. The first control that fails ends the
    // search.
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // isVisibleTo asks whether the control would show if the window did, which leaves out
        // hidden controls and those in hidden parents. Child windows are skipped because their
        // geometry is in screen coordinates, not in the parent's.
        if (!child->isVisibleTo(window) || child->isWindow() || child->objectName().isEmpty())
            continue;
        QWidget* parent = child->parentWidget();
        // What stands in a scroll area or in its viewport may rightly reach beyond it, as
        // scrolling is there for that. The parent exists because the child was found below the
        // window; the grandparent may be null, which qobject_cast accepts.
        if (qobject_cast<QAbstractScrollArea*>(parent) || qobject_cast<QAbstractScrollArea*>(parent->parentWidget()))
            continue;
        // geometry() is in the parent's coordinates and rect() begins at 0,0, so the two compare
        // directly. Touching the edge is allowed: a control at x 10 and 90 wide fits a parent 100
        // wide, one 91 wide does not.
        QVERIFY2(parent->rect().contains(child->geometry()),
                 qPrintable(u"%1 at %2,%3 %4×%5 is cut by %6 (%7×%8)"_s.arg(child->objectName())
                                .arg(child->x())
                                .arg(child->y())
                                .arg(child->width())
                                .arg(child->height())
                                .arg(parent->objectName())
                                .arg(parent->width())
                                .arg(parent->height())));
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            QStyleOptionButton option;
            // initFrom takes over the button's state, rectangle and font metrics but not its
            // caption, so the text is set separately. The style then tells how much room its frame
            // leaves for the contents.
            option.initFrom(button);
            option.text = button->text();
            const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= contents.width(),
                     qPrintable(u"the caption of %1, \"%2\", is cut: %3 pixels in %4"_s
                                    .arg(button->objectName(), button->text())
                                    .arg(button->fontMetrics().horizontalAdvance(button->text()))
                                    .arg(contents.width())));
        }
    }
}

// A grid at its window's size shows every column whole: no horizontal scroll bar,
// the visible columns within the viewport, and no row indicator.
void verifyColumnsFit(QTableView* grid) {
    // Looking at the scroll bar is not enough by itself: one switched off by its policy stays
    // invisible even when columns run past the edge, so the columns are measured below as well.
    QVERIFY2(!grid->horizontalScrollBar()->isVisible(), qPrintable(grid->window()->objectName()));
    // Becomes the right edge of the rightmost visible column, in viewport coordinates. Columns of
    // 100 and 150 pixels end at 100 and 250, so the viewport has to be at least 250 wide. Hidden
    // columns do not count.
    int right = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            right = std::max(right, grid->columnViewportPosition(c) + grid->columnWidth(c));
    QVERIFY2(right <= grid->viewport()->width(),
             qPrintable(u"%1: columns end at %2, the grid shows %3"_s.arg(grid->window()->objectName())
                            .arg(right)
                            .arg(grid->viewport()->width())));
    QVERIFY(!grid->verticalHeader()->isVisible());
}

// The number is padded with zeros to three digits, so 7 becomes "№007": each name differs and
// sorts as text in the order of insertion for counts up to 1000.
void addWorkers(TestDatabase& db, int count) {
    for (int i = 0; i < count; ++i)
        list_openers::addWorker(db, u"Работник №%1 Длиннофамильный Иван Петрович"_s.arg(i, 3, 10, QChar(u'0')),
                                u"Слесарь-сборщик металлоконструкций"_s);
}

// Numbered from 000 like the workers. The first name, with КР-000, is the same text that several
// tests also pass to addPricedOperation, so a change here has to be made there too.
void addProducts(TestDatabase& db, int count) {
    for (int i = 0; i < count; ++i)
        list_openers::addProduct(db, u"КР-%1 кронштейн опорный усиленный оцинкованный"_s.arg(i, 3, 10, QChar(u'0')),
                                 u"12.5"_s);
}

// Shows the journal as the login does and gives it the focus.
void openJournal() {
    // Activation comes from the window system some time after show(), so the wait is needed before
    // a test sets or reads the focus: QApplication::focusWidget() gives nothing while no window of
    // the application is active.
    Form1->show();
    QApplication::setActiveWindow(Form1);
    QVERIFY(QTest::qWaitForWindowActive(Form1));
}

// Closes a modal window when the check of it ends, also when a check fails, so that
// the test goes on instead of waiting for the window.
auto closeWhenDone(QWidget* window) {
    // The caller has to keep the returned guard in a named variable; a discarded one would close
    // the window at once, before the checks. A window the check has closed already is not visible
    // any more and is left alone. The cast requires the window to be a QDialog.
    return qScopeGuard([window] {
        if (window->isVisible())
            static_cast<QDialog*>(window)->reject();
    });
}

struct Opening {
    QString caption;
    QSize size;                  // the client area
    std::function<void()> open;  // opens the window modally, from the journal shown
};

}  // namespace

// How each window looks at its own size: its caption as it stands, its size, where it
// opens, nothing cut, and the keyboard's way through it.
class WindowLookTest : public QObject {
    Q_OBJECT
private slots:
    // The program gives the application no display name, which the platform would
    // append to every caption ("Ошибка — …").
    void captionsHaveNoSuffix() {
        app::nameTheProgram();
        QCOMPARE(QGuiApplication::applicationName(), u"piecework"_s);
        // Without a display name of its own, the display name is the application's name
        // and follows it; one that was set would stay.
        QGuiApplication::setApplicationName(u"probe"_s);
        // Falling back to the changed application name proves that no display name is stored: a
        // stored one would be returned here in place of "probe".
        QCOMPARE(QGuiApplication::applicationDisplayName(), u"probe"_s);
        // Puts the program's name back, since the application object is shared by the tests of
        // this executable and the probe name would otherwise stay for those that follow.
        app::nameTheProgram();
        QCOMPARE(msg::standardErrorCaption(), u"Табель"_s);
    }

    // The `window` column is the objectName that the opened window must have, and it also picks
    // the way windows() opens it. A new row therefore needs a branch there as well. The sizes are
    // without the window's frame.
    void windows_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::newRow("workers list") << "Form5"
                                      << "Список рабочих" << QSize(641, 550);
        QTest::newRow("products list") << "Form3"
                                       << "Изделия" << QSize(406, 574);
        QTest::newRow("operations list") << "Form4"
                                         << "Операции" << QSize(865, 478);
        QTest::newRow("operation types list") << "Form8"
                                              << "Виды операций" << QSize(334, 576);
        QTest::newRow("worker editor") << "Form2"
                                       << "Заведение данных нового работника" << QSize(418, 192);
        QTest::newRow("product editor") << "Form7"
                                        << "Изменение данных изделия" << QSize(460, 95);
        QTest::newRow("operation type editor") << "Form9"
                                               << "Заведение нового вида операций" << QSize(418, 92);
        QTest::newRow("operation editor") << "Form10"
                                          << "Заведение новой цены за операцию" << QSize(473, 162);
        QTest::newRow("record editor") << "Form11"
                                       << "Заведение новой позиции" << QSize(782, 123);
        QTest::newRow("norms") << "Form22"
                               << "Норматив" << QSize(365, 278);
        QTest::newRow("hours time sheet") << "Form19"
                                          << "Табель по времени" << QSize(946, 577);
        QTest::newRow("reports") << "Form18"
                                 << "Отчеты" << QSize(180, 338);
        QTest::newRow("change history") << "FormHistory"
                                        << "История изменений" << QSize(1200, 600);
    }
    // Each window opened from the journal: its caption, its size, centred on the journal
    // (the journal itself centred on the screen), and nothing cut.
    void windows() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        ProgramFixture program;
        // The rows go in before the journal and the lists open, so the windows are looked at with
        // long texts in their grids and not empty.
        addWorkers(program.db, 40);
        addProducts(program.db, 60);
        const int operation = test_floor::addPricedOperation(
            program.db, u"КР-000 кронштейн опорный усиленный оцинкованный"_s, u"Сборка"_s, {4.8, 5.2});
        Q_UNUSED(operation);
        openJournal();
        QCOMPARE(Form1->windowTitle(), u"Табель"_s);
        // For the journal the size is that of its ClientArea child, whereas the other windows are
        // compared by their own size().
        QCOMPARE(Form1->findChild<QWidget*>(u"ClientArea"_s)->size(), QSize(1281, 585));
        const QRect screen = Form1->screen()->availableGeometry();
        // manhattanLength adds the distances across and down, so 2 and 1 pixels off still pass and
        // 2 and 2 do not. The small allowance takes up the rounding of odd sizes. Frames are
        // compared, title bar included.
        QVERIFY2((centreOf(Form1->frameGeometry()) - centreOf(screen)).manhattanLength() <= 3,
                 qPrintable(u"the journal's frame at %1,%2 %3×%4"_s.arg(Form1->frameGeometry().x())
                                .arg(Form1->frameGeometry().y())
                                .arg(Form1->frameGeometry().width())
                                .arg(Form1->frameGeometry().height())));

        bool checked = false;
        // A comparison that fails returns from this lambda before `checked` is set, so the test
        // also fails at the QVERIFY(checked) after the window has closed.
        const auto check = [&](QWidget* shown) {
            QCOMPARE(shown->objectName(), window);
            QCOMPARE(shown->windowTitle(), caption);
            QCOMPARE(shown->size(), size);
            QVERIFY2((centreOf(shown->frameGeometry()) - centreOf(Form1->frameGeometry())).manhattanLength() <= 3,
                     qPrintable(u"opens at %1,%2"_s.arg(shown->x()).arg(shown->y())));
            verifyNothingCut(shown);
            checked = true;
        };
        // A lambda of its own around the check: when a macro returns early from `check`, control
        // comes back here and the window is still closed. Otherwise the call that opened it would
        // not return.
        const auto closeAfterCheck = [&](QWidget* shown) {
            const auto closing = closeWhenDone(shown);
            check(shown);
            static_cast<QDialog*>(shown)->reject();
        };
        if (window == "Form5" || window == "Form3" || window == "Form4" || window == "Form8") {
            // Has to be handed over before the menu item is triggered, because trigger() returns
            // only after the modal window has closed. The same order holds in each branch below.
            whenModalOpens(closeAfterCheck);
            QAction* item = window == "Form5" ? Form1->N1
                : window == "Form3"           ? Form1->N3
                : window == "Form4"           ? Form1->N4
                                              : Form1->N6;
            item->trigger();
        } else if (window == "Form2") {
            // The editors are filled by their prepare method first and then run with exec()
            // directly, without going through the list's button.
            Form2->prepareToAdd();
            whenModalOpens(closeAfterCheck);
            Form2->exec();
        } else if (window == "Form7") {
            Form7->prepareToChange(u"КР-000"_s, u"12,5"_s);
            // On this row the test sets the caption itself, after prepareToChange, so the
            // comparison tells whether the window still carries it once it is open.
            Form7->setWindowTitle(caption);
            whenModalOpens(closeAfterCheck);
            Form7->exec();
        } else if (window == "Form9") {
            Form9->prepareToAdd();
            whenModalOpens(closeAfterCheck);
            Form9->exec();
        } else if (window == "Form10") {
            Form10->prepareToAdd();
            whenModalOpens(closeAfterCheck);
            Form10->exec();
        } else if (window == "Form11") {
            whenModalOpens(closeAfterCheck);
            Form1->Button1->click();
        } else if (window == "Form22") {
            // The norms open from the operations list, so two modal windows are nested: the outer
            // callback gets the list and registers the inner one before the double click, which
            // returns once the norms have closed. The check runs on the inner window; the outer
            // callback then closes the list.
            whenModalOpens([&](QWidget* list) {
                const auto closing = closeWhenDone(list);
                // With this box ticked the double click leads to the norms. It is unticked
                // afterwards so that the list is not left in that state.
                Form4->CheckBox1->setChecked(true);
                whenModalOpens(closeAfterCheck);
                Form4->DBGrid1DblClick();
                Form4->CheckBox1->setChecked(false);
                Form4->reject();
            });
            Form1->N4->trigger();
        } else if (window == "Form19") {
            whenModalOpens(closeAfterCheck);
            Form1->N11->trigger();
        } else if (window == "Form18") {
            whenModalOpens(closeAfterCheck);
            Form1->N10->trigger();
        } else {
            // Takes the change history and also a window name that no branch knows; a misspelt row
            // thus opens the history and fails at the comparison of objectName.
            whenModalOpens(closeAfterCheck);
            Form1->N12->trigger();
        }
        // Catches both a window that did not open and a check that stopped half way.
        QVERIFY(checked);
        // Opening a window must not bring up a message; the texts of those that came are printed,
        // one per line.
        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join(u'\n')));
    }

    // The login window centres on the screen.
    void loginOnScreenCentre() {
        ProgramFixture program;
        // show() returns at once, unlike exec(), so the checks can follow directly and no callback
        // is needed.
        Form23->show();
        const QRect screen = Form23->screen()->availableGeometry();
        QCOMPARE(Form23->size(), QSize(330, 44));
        QVERIFY2((centreOf(Form23->frameGeometry()) - centreOf(screen)).manhattanLength() <= 3,
                 qPrintable(u"the login at %1,%2, the screen %3×%4"_s.arg(Form23->x())
                                .arg(Form23->y())
                                .arg(screen.width())
                                .arg(screen.height())));
        Form23->hide();
    }

    // The change history opens where it opened first, also when the journal has moved.
    void historyOpensWhereFirstOpened() {
        ProgramFixture program;
        openJournal();
        QList<QPoint> places;
        for (int i = 0; i < 3; ++i) {
            whenModalOpens([&](QWidget* shown) {
                const auto closing = closeWhenDone(shown);
                places.append(shown->pos());
                static_cast<QDialog*>(shown)->reject();
            });
            Form1->N12->trigger();
            // Moves the journal between openings. A window centred on it afresh each time would
            // appear 20 pixels further right and down at the second opening and 40 at the third,
            // and the comparisons below would fail.
            Form1->move(Form1->pos() + QPoint(20, 20));
        }
        // Comes before the indexing: with an opening missed, places[2] would be out of range.
        QCOMPARE(places.size(), 3);
        QCOMPARE(places[1], places[0]);
        QCOMPARE(places[2], places[0]);
    }

    // Every grid but the norms grid is one stop of its window's tab order; the journal's
    // date picker is one stop too.
    void journalTabOrder() {
        ProgramFixture program;
        openJournal();
        Form1->DateT->setFocus();
        // A stock QTableView takes Tab to move between its cells, and a stock QDateEdit moves
        // through its sections before it lets the focus go. DBGrid2 and DateT each appearing once
        // shows that neither holds here. Button8 stands before Button4, against the numbering.
        QCOMPARE(tabStops(),
                 (QStringList{"CBox1", "DBGrid2", "RadioButton1", "Button1", "Button2", "Button3", "Button8", "Button4",
                              "DateT"}));
        // Sets the starting point again, so that the way back is measured from DateT even if the
        // way forward ended elsewhere.
        Form1->DateT->setFocus();
        QCOMPARE(tabStops(true),
                 (QStringList{"Button4", "Button8", "Button3", "Button2", "Button1", "RadioButton1", "DBGrid2", "CBox1",
                              "DateT"}));
    }

    // Each list of stops ends with the control in `start`, because tabStops records the return to
    // it. The test derives the way back from the same list and relies on that last entry.
    void listTabOrder_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("workers") << "Form5"
                                 << "Edit1"
                                 << QStringList{"DBGrid1", "Button1", "Button2", "Button3", "Button4", "Edit1"};
        QTest::newRow("products") << "Form3"
                                  << "DBGrid1" << QStringList{"Edit1", "Button4", "DBGrid1"};
        QTest::newRow("operations") << "Form4"
                                    << "Edit1" << QStringList{"DBGrid1", "Button1", "Button2",   "Button3",
                                                              "Button4", "Button5", "CheckBox1", "Edit1"};
        QTest::newRow("operation types") << "Form8"
                                         << "DBGrid1"
                                         << QStringList{"Button1", "Button2", "Button3", "Button4", "DBGrid1"};
    }
    // Tab and Shift+Tab leave each list's grid for the buttons, and come back round.
    void listTabOrder() {
        QFETCH(QString, window);
        QFETCH(QString, start);
        QFETCH(QStringList, stops);
        ProgramFixture program;
        addWorkers(program.db, 3);
        addProducts(program.db, 3);
        test_floor::addPricedOperation(program.db, u"КР-000 кронштейн опорный усиленный оцинкованный"_s,
                                           u"Сборка"_s);
        openJournal();
        bool checked = false;
        whenModalOpens([&](QWidget* shown) {
            const auto closing = closeWhenDone(shown);
            // The list has to be active before the focus is set, or tabStops would find no focus
            // to begin from.
            QVERIFY(QTest::qWaitForWindowActive(shown));
            shown->findChild<QWidget*>(start)->setFocus();
            const QStringList forwards = tabStops();
            // QVERIFY2 with the joined names prints the whole order that was found, which tells
            // more than the first differing entry.
            QVERIFY2(forwards == stops, qPrintable(forwards.join(u' ')));
            // Shift+Tab goes the same way back.
            QStringList backwards = stops;
            // The starting control ends both ways, so it is taken off, the rest is turned round
            // and it is put back. For the products, Edit1 Button4 DBGrid1 becomes Edit1 Button4,
            // then Button4 Edit1, then Button4 Edit1 DBGrid1.
            backwards.removeLast();
            std::reverse(backwards.begin(), backwards.end());
            backwards.append(start);
            shown->findChild<QWidget*>(start)->setFocus();
            const QStringList back = tabStops(true);
            QVERIFY2(back == backwards, qPrintable(back.join(u' ')));
            checked = true;
            static_cast<QDialog*>(shown)->reject();
        });
        QAction* item = window == "Form5" ? Form1->N1
            : window == "Form3"           ? Form1->N3
            : window == "Form4"           ? Form1->N4
                                          : Form1->N6;
        item->trigger();
        QVERIFY(checked);
    }

    // The reports window and the change history: one stop per date picker, one for the grid.
    void reportsAndHistoryTabOrder() {
        ProgramFixture program;
        openJournal();
        bool checked = false;
        whenModalOpens([&](QWidget* shown) {
            const auto closing = closeWhenDone(shown);
            QVERIFY(QTest::qWaitForWindowActive(shown));
            Form18->DTPicker1->setFocus();
            // One press has to reach the next picker. A stock QDateEdit would first step from one
            // of its sections to the next, and the focus would still be on DTPicker1.
            press(Qt::Key_Tab);
            // The cast gives both sides of QCOMPARE the same pointer type, which its comparison of
            // pointers needs.
            QCOMPARE(focused(), static_cast<QWidget*>(Form18->DTPicker2));
            press(Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget*>(Form18->Button4));
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(focused(), static_cast<QWidget*>(Form18->DTPicker2));
            checked = true;
            Form18->reject();
        });
        Form1->N10->trigger();
        QVERIFY(checked);
        // Cleared for the second window, as the value left by the reports window would hide a
        // history check that did not run.
        checked = false;
        whenModalOpens([&](QWidget* shown) {
            const auto closing = closeWhenDone(shown);
            QVERIFY(QTest::qWaitForWindowActive(shown));
            HistoryWindow->DateFrom->setFocus();
            press(Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget*>(HistoryWindow->DateTo));
            // The focus is put on the grid directly; a single Tab must then leave it for the
            // button and not go to the next cell.
            HistoryWindow->ChangesGrid->setFocus();
            press(Qt::Key_Tab);
            QCOMPARE(focused(), static_cast<QWidget*>(HistoryWindow->PrintButton));
            checked = true;
            HistoryWindow->reject();
        });
        Form1->N12->trigger();
        QVERIFY(checked);
    }

    // The norms grid alone moves between its cells on Tab and shows a row indicator.
    void normsGridTabsBetweenCells() {
        ProgramFixture program;
        test_floor::addPricedOperation(program.db, u"КР-1"_s, u"Сборка"_s, {4.8, 5.2});
        openJournal();
        bool checked = false;
        whenModalOpens([&](QWidget* opened) {
            const auto closing = closeWhenDone(opened);
            Form4->CheckBox1->setChecked(true);
            // Registered from inside the list's callback, since the double click below blocks
            // until the norms have closed. The inner `closing` guards the norms and the outer one
            // the list.
            whenModalOpens([&](QWidget* norms) {
                const auto closing = closeWhenDone(norms);
                QVERIFY(QTest::qWaitForWindowActive(norms));
                NormGrid* grid = Form22->DBGrid1;
                // The row indicator is the vertical header, the one that verifyColumnsFit requires
                // to be hidden in the other grids.
                QVERIFY(grid->verticalHeader()->isVisible());
                grid->setFocus();
                // Starts from the first cell of the first row, so that one Tab has a definite
                // result: still the same grid, now column 1.
                grid->setCurrentIndex(grid->model()->index(0, 0));
                press(Qt::Key_Tab);
                QCOMPARE(focused(), static_cast<QWidget*>(grid));
                QCOMPARE(grid->currentIndex().column(), 1);
                checked = true;
                Form22->reject();
            });
            Form4->DBGrid1DblClick();
            Form4->CheckBox1->setChecked(false);
            Form4->reject();
        });
        Form1->N4->trigger();
        QVERIFY(checked);
    }

    void gridsFit_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("journal") << "Form1";
        QTest::newRow("workers list") << "Form5";
        QTest::newRow("products list") << "Form3";
        QTest::newRow("operations list") << "Form4";
        QTest::newRow("operation types list") << "Form8";
        QTest::newRow("hours time sheet") << "Form19";
    }
    // With more rows than the grid shows (so the vertical scroll bar takes its width),
    // every column is whole at the window's own size.
    void gridsFit() {
        QFETCH(QString, window);
        ProgramFixture program;
        addWorkers(program.db, 60);
        addProducts(program.db, 60);
        for (int i = 0; i < 40; ++i)
            test_floor::addPricedOperation(
                program.db, u"КР-%1 кронштейн опорный усиленный оцинкованный"_s.arg(i, 3, 10, QChar(u'0')),
                u"Сборка узлов"_s);
        // The kinds of operation are inserted straight into their table, with the name passed as
        // the bound value :v, so that the list of Form8 has many rows as well.
        for (int i = 0; i < 40; ++i)
            program.db.exec(u"insert into accounts_dep.vid_oper (vid) values (:v)"_s,
                            {{"v", u"Вид операции №%1"_s.arg(i)}});
        openJournal();
        // The journal is already open and not modal, so its grid is checked directly. Returning
        // here also keeps a callback from being registered that no window would use up.
        if (window == "Form1") {
            verifyColumnsFit(Form1->DBGrid2);
            return;
        }
        bool checked = false;
        whenModalOpens([&](QWidget* shown) {
            const auto closing = closeWhenDone(shown);
            const QList<QTableView*> grids = shown->findChildren<QTableView*>();
            // Without this, a window in which no grid is found would pass, as the loop would have
            // nothing to check.
            QVERIFY(!grids.isEmpty());
            for (QTableView* grid : grids)
                if (grid->isVisible())
                    verifyColumnsFit(grid);
            // A failure inside verifyColumnsFit returns from that helper only, so this line is
            // still reached; Qt Test has recorded the failure by then, and the test fails all the
            // same.
            checked = true;
            static_cast<QDialog*>(shown)->reject();
        });
        if (window == "Form19")
            Form1->N11->trigger();
        else
            (window == "Form5"       ? Form1->N1
                 : window == "Form3" ? Form1->N3
                 : window == "Form4" ? Form1->N4
                                     : Form1->N6)
                ->trigger();
        QVERIFY(checked);
    }

    // The operations list's "Excel" keeps its 42 pixels while it shows the progress, and
    // nothing beside it moves.
    void operationsExcelRowStays() {
        ProgramFixture program;
        list_openers::openFromMenu(Form4);
        QCOMPARE(Form4->Button5->width(), 42);
        QCOMPARE(Form4->Button5->text(), u"Excel"_s);
        // Listed from left to right as they stand in the window, which is not the order of their
        // names. The loop over neighbours below depends on this order.
        const QList<QWidget*> row{Form4->Button1,   Form4->Button2, Form4->Button3, Form4->Button5,
                                  Form4->CheckBox1, Form4->Edit1,   Form4->Button4};
        QList<QRect> before;
        for (QWidget* w : row)
            before.append(w->geometry());
        // right() is the last pixel inside the control, x + width - 1, so controls that touch
        // still pass: one at x 10 and 42 wide ends at 51, and the next may begin at 52.
        for (int i = 1; i < row.size(); ++i)
            QVERIFY(row[i - 1]->geometry().right() < row[i]->x());
        // Puts the caption of a finished export, 368 of 368, on the button without running an
        // export.
        Form4->Button5->setText(ExportProgress::caption(368, 368));
        // A changed text only posts a request for a new layout. Handling the events lets such a
        // request take effect; otherwise the old positions would be compared with themselves.
        QApplication::processEvents();
        for (int i = 0; i < row.size(); ++i)
            QCOMPARE(row[i]->geometry(), before[i]);
        list_openers::closeAfter(Form4);
    }

    // The operation editor's fields are in the window's regular font; only the box's
    // caption and the labels are bold.
    void operationEditorFonts() {
        ProgramFixture program;
        Form10->prepareToAdd();
        Form10->show();
        // A bold font set on a group box passes on to the controls inside it that set no weight of
        // their own, so the regular fields are checked as well as the bold caption.
        for (QWidget* field : {static_cast<QWidget*>(Form10->Edit1), static_cast<QWidget*>(Form10->Edit2),
                               static_cast<QWidget*>(Form10->ComboBox1), static_cast<QWidget*>(Form10->Button1)})
            QVERIFY2(!field->font().bold(), qPrintable(field->objectName()));
        for (QLabel* label : {Form10->Label1, Form10->Label2, Form10->Label3})
            QVERIFY2(label->font().bold(), qPrintable(label->objectName()));
        QVERIFY(Form10->GroupBox1->font().bold());
        Form10->reject();
    }

    // The worker editor: the group box above a bottom strip of 29 pixels whose buttons
    // keep clear of its edges, and the three lookups linked to their tables through
    // the data sources DS_department, DS_staffpos and DS_roles.
    void workerEditorStripAndSources() {
        ProgramFixture program;
        Form2->prepareToAdd();
        Form2->show();
        QCOMPARE(Form2->size(), QSize(418, 192));
        // bottom() is the last row inside the box, so adding 1 gives the first row below it: 192 -
        // 29 = 163, where the strip begins.
        QCOMPARE(Form2->GroupBox1->geometry().bottom() + 1, 192 - 29);
        for (QPushButton* button : {Form2->Button1, Form2->Button2}) {
            // The strip covers rows 163 to 191. A button may begin at row 165 and end at row 189,
            // which leaves at least two rows clear above it and two below.
            QVERIFY(button->y() >= 192 - 29 + 2);
            QVERIFY(button->geometry().bottom() <= 192 - 3);
        }
        // Holds the addresses of the form's own tables, so the comparisons below ask for the very
        // same object and not for one with equal contents.
        const QList<std::tuple<QString, LookupCombo*, Dataset*>> links{
            {u"DS_department"_s, Form2->LCB_department, &Form2->department},
            {u"DS_staffpos"_s, Form2->LCB_staffpos, &Form2->staffpos},
            {u"DS_roles"_s, Form2->LCB_roles, &Form2->roles}};
        for (const auto& [name, lookup, table] : links) {
            auto* source = Form2->findChild<DataSource*>(name);
            // findChild gives null when no data source has that name; stopping here names the
            // missing one before it is used.
            QVERIFY2(source, qPrintable(name));
            QCOMPARE(&lookup->dataSource(), source);
            QCOMPARE(&source->dataset(), table);
        }
        Form2->reject();
    }

    // The change history: the columns fit the window with the changes taking the rest
    // and wrapping, "Изменений нет" over an empty list, and the export's caption back to
    // "Excel" at each opening.
    void historyColumnsEmptyAndExcel() {
        ProgramFixture program;
        openJournal();
        bool checked = false;
        whenModalOpens([&](QWidget* opened) {
            const auto closing = closeWhenDone(opened);
            QTableView* grid = HistoryWindow->ChangesGrid;
            // With nothing changed in the fixture's database yet, the history has to open with no
            // lines, which is the state in which NoChanges shows.
            QCOMPARE(HistoryWindow->lineCount(), 0);
            QVERIFY(HistoryWindow->NoChanges->isVisible());
            QCOMPARE(HistoryWindow->NoChanges->text(), u"Изменений нет"_s);
            QVERIFY(!grid->horizontalScrollBar()->isVisible());
            const int last = grid->model()->columnCount() - 1;
            // Stricter than verifyColumnsFit, which accepts free space on the right: the last
            // column has to end exactly at the viewport's edge. If it begins at 700 in a viewport
            // of 1180, it must be 480 wide.
            QCOMPARE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());
            QVERIFY(grid->columnWidth(last) >= 200);
            QVERIFY(grid->wordWrap());
            // Leaves the caption of a finished export on the button before closing, so that the
            // second opening has something to set back to "Excel".
            HistoryWindow->ExcelButton->setText(ExportProgress::caption(5, 5));
            checked = true;
            HistoryWindow->reject();
        });
        Form1->N12->trigger();
        QVERIFY(checked);
        checked = false;
        // Gives the history something to show. The second opening must find at least one line,
        // which also proves that the window reads the changes again each time.
        list_openers::addWorker(program.db, u"Галкин"_s);
        whenModalOpens([&](QWidget* opened) {
            const auto closing = closeWhenDone(opened);
            QCOMPARE(HistoryWindow->ExcelButton->text(), u"Excel"_s);
            QVERIFY(HistoryWindow->lineCount() > 0);
            QVERIFY(!HistoryWindow->NoChanges->isVisible());
            checked = true;
            HistoryWindow->reject();
        });
        Form1->N12->trigger();
        QVERIFY(checked);
    }

    // The button numbers do not follow the order of the reports. Both dates appear in the caption
    // just as the test passes them to setPeriod, the end date included.
    void previewCaptions_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("workers") << "Button4"
                                 << "Отчет по рабочим за период с 01.03.2023 по 01.04.2023";
        QTest::newRow("products") << "Button2"
                                  << "Отчет по продукции за период с 01.03.2023 по 01.04.2023";
        QTest::newRow("detailed workers") << "Button1"
                                          << "Детальный отчет по рабочим за период с 01.03.2023 по 01.04.2023";
        QTest::newRow("detailed products") << "Button3"
                                           << "Детальный отчет по продукции за период с 01.03.2023 по 01.04.2023";
    }
    // A report's preview is captioned with the report's title and its period.
    void previewCaptions() {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        ProgramFixture program;
        Form18->setPeriod(QDate(2023, 3, 1), QDate(2023, 4, 1));
        Form18->show();
        // Copied while the preview is open and compared after it has closed. If no preview opens,
        // it stays empty and the comparison fails, so no `checked` flag is needed.
        QString shownCaption;
        whenModalOpens([&](QWidget* preview) {
            const auto closing = closeWhenDone(preview);
            shownCaption = preview->windowTitle();
            static_cast<QDialog*>(preview)->reject();
        });
        Form18->findChild<QPushButton*>(button)->click();
        QCOMPARE(shownCaption, caption);
        Form18->reject();
    }

    // A statement the server refuses shows the server's own text after what was being
    // done: none of the driver's separators or its English words of its own.
    void serverTextAlone() {
        ProgramFixture program;
        openJournal();
        // Renamed only after the journal has opened, so that its opening still finds the table and
        // the statement behind Button8 is the one that is refused.
        program.db.exec(u"alter table accounts_dep.smena rename to smena_elsewhere"_s);
        Form1->Button8->click();
        // Exactly one message is expected, and the count is checked before last() is asked for it.
        QCOMPARE(program.messages.shown().size(), 1);
        const msg::Shown box = program.messages.last();
        QCOMPARE(box.caption, msg::standardErrorCaption());
        // The table's name comes from the server's own text, so finding it shows that this text
        // was kept while the driver's additions, looked for below, were removed.
        QVERIFY2(box.text.contains(u"accounts_dep.smena"_s), qPrintable(box.text));
        QVERIFY2(!box.text.contains(u"Error while executing the query"_s), qPrintable(box.text));
        QVERIFY2(!box.text.contains(u';'), qPrintable(box.text));
    }
};

// The test class with Q_OBJECT is defined in this .cpp and not in a header, so the code moc
// generates for it has to be included here, after the class; without it the program would not
// link.
QTEST_MAIN(WindowLookTest)
#include "tst_window_look.moc"
