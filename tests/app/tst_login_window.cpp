#include "app/access_codes.h"
#include "app/apply_role.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "app/login_window.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reports/reports_window.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace testing;

namespace {

void storeDemoCodes() {
    const QList<QPair<QString, QString>> codes{{"economist", "econom"}, {"foreman", "foreman"},
                                               {"warehouse", "sklad"}, {"admin1", "12345678"},
                                               {"admin2", "2468"}};
    for (const auto& [setting, code] : codes)
        QVERIFY(app::codes::store(setting, code));
}

// Whether a control can be used: an enabled widget or an enabled action (a menu
// entry). Fails the test when the window has no such control.
bool usable(QWidget* window, const QString& name, bool& found) {
    if (auto* action = window->findChild<QAction*>(name)) {
        found = true;
        return action->isEnabled();
    }
    if (auto* widget = window->findChild<QWidget*>(name)) {
        found = true;
        return widget->isEnabled();
    }
    found = false;
    return false;
}

// The selected entry (0-based) of a radio group: a widget with the property
// "ItemIndex" or one holding radio buttons.
int selectedEntry(QWidget* group) {
    const QVariant index = group->property("ItemIndex");
    if (index.isValid())
        return index.toInt();
    const QList<QRadioButton*> entries = group->findChildren<QRadioButton*>();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i)->isChecked())
            return i;
    return -1;
}

// Types the code into the login window and presses "Вход"; the journal that opens
// is looked at by `whileOpen` and then closed as a user closes it.
void logIn(const QString& code, std::function<void()> whileOpen = {}) {
    if (!Form23->isVisible())
        Form23->show();
    auto* edit = Form23->findChild<QLineEdit*>("Edit1");
    edit->clear();
    QTest::keyClicks(edit, code);
    whenModalOpens([whileOpen](QWidget* journal) {
        if (whileOpen)
            whileOpen();
        journal->close();
    });
    QTest::mouseClick(Form23->findChild<QPushButton*>("Button1"), Qt::LeftButton);
}

// Every restricted or always free control of the journal and the reports window.
const QStringList kControls{
    "Form1.Button1", "Form1.Button2", "Form1.Button3", "Form1.Button8", "Form1.RadioButton1",
    "Form1.RadioButton2", "Form1.RadioButton3", "Form1.RadioButton4", "Form1.CBox1", "Form1.DateT",
    "Form1.DBGrid2", "Form1.N2", "Form1.N11", "Form1.Button4", "Form1.N7", "Form1.N10", "Form1.N5",
    "Form18.Button1", "Form18.Button2", "Form18.Button4", "Form18.Button6", "Form18.RadioGroup1",
    "Form18.Button3", "Form18.Button5"};

}  // namespace

// The login window: the code decides the role, the role restricts the journal and
// the reports window, and the program ends with the journal.
class LoginWindowTest : public QObject {
    Q_OBJECT
private slots:
    void roleRestrictsWindows_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("disabled");
        QTest::addColumn<bool>("foreman");
        QTest::addColumn<int>("productKind");   // entry of the reports' "Вид продукции"
        QTest::addColumn<int>("role");

        QTest::newRow("economist") << "econom"
            << QStringList{"Form1.Button1", "Form1.Button2", "Form1.Button3", "Form1.Button8",
                           "Form1.RadioButton1", "Form1.RadioButton2", "Form1.RadioButton3",
                           "Form1.RadioButton4", "Form1.CBox1", "Form1.DateT", "Form1.DBGrid2",
                           "Form1.N2", "Form1.N11"}
            << false << 0 << int(roles::Role::Economist);
        QTest::newRow("foreman") << "foreman"
            << QStringList{"Form1.Button2", "Form1.Button3", "Form1.N2", "Form1.N11", "Form18.Button1",
                           "Form18.Button2", "Form18.Button4", "Form18.Button6"}
            << true << 0 << int(roles::Role::Foreman);
        QTest::newRow("warehouse") << "sklad"
            << QStringList{"Form1.Button1", "Form1.Button2", "Form1.Button3", "Form1.N2", "Form1.N11",
                           "Form18.Button1", "Form18.Button2", "Form18.Button4", "Form18.Button6",
                           "Form18.RadioGroup1"}
            << false << 1 << int(roles::Role::Warehouse);
        QTest::newRow("first administrator, blanks around") << "  12345678 " << QStringList{} << false << 0
                                                    << int(roles::Role::Administrator);
        QTest::newRow("second administrator") << "2468" << QStringList{} << false << 0
                                         << int(roles::Role::Administrator);
    }
    void roleRestrictsWindows() {
        QFETCH(QString, code);
        QFETCH(QStringList, disabled);
        QFETCH(bool, foreman);
        QFETCH(int, productKind);
        QFETCH(int, role);
        ProgramFixture program;
        storeDemoCodes();
        DataModule6->Smena3.setParam("ok", "no");

        bool journalShown = false;
        bool loginHidden = false;
        logIn(code, [&] {
            journalShown = Form1->isVisible();
            loginHidden = !Form23->isVisible();
        });

        QVERIFY(journalShown);
        QVERIFY(loginHidden);
        QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join("; ")));
        QCOMPARE(Form1->ShiftNumber, 1);
        QCOMPARE(Form1->foremanRole(), foreman);
        for (int shift = 1; shift <= 4; ++shift)
            QCOMPARE(DataModule6->shiftDataset(shift).param("ok").toString(), QStringLiteral("ta"));
        for (const QString& control : kControls) {
            QWidget* window = control.startsWith("Form1.") ? static_cast<QWidget*>(Form1) : Form18;
            bool found;
            const bool isUsable = usable(window, control.section('.', 1), found);
            QVERIFY2(found, qPrintable(control + " does not exist"));
            QVERIFY2(isUsable == !disabled.contains(control),
                     qPrintable(control + (isUsable ? " is usable" : " is disabled")));
            // Code acting for the role without the windows is told the same.
            const auto roleWindow = window == Form1 ? roles::RoleWindow::Journal : roles::RoleWindow::Reports;
            QCOMPARE(roles::roleMayUse(roles::Role(role), roleWindow, control.section('.', 1)), isUsable);
        }
        QCOMPARE(selectedEntry(Form18->findChild<QWidget*>("RadioGroup1")), productKind);
        QCOMPARE(roles::fixedEntry(roles::Role(role), roles::RoleWindow::Reports, "RadioGroup1"),
                 productKind ? productKind : -1);
        // The journal closed: so does the login window, which ends the program.
        QVERIFY(!Form23->isVisible());
        QVERIFY(!Form1->isVisible());
    }

    // A wrong code is refused with a message and may be corrected any number of times.
    // Every control the roles' table names is in its window; one renamed is named by the
    // check the login runs before it applies a role.
    void roleTableControlsExist_data() {
        QTest::addColumn<bool>("journal");
        QTest::addColumn<QString>("control");
        QTest::newRow("journal button") << true << "Button8";
        QTest::newRow("journal menu entry") << true << "N14";
        QTest::newRow("journal grid") << true << "DBGrid2";
        QTest::newRow("reports button") << false << "Button6";
        QTest::newRow("reports product kind") << false << "RadioGroup1";
    }
    void roleTableControlsExist() {
        QFETCH(bool, journal);
        QFETCH(QString, control);
        ProgramFixture program;
        QVERIFY2(app::missingRoleControls().isEmpty(), qPrintable(app::missingRoleControls().join(", ")));
        QWidget* window = journal ? static_cast<QWidget*>(Form1) : static_cast<QWidget*>(Form18);
        QObject* found = window->findChild<QObject*>(control);
        QVERIFY(found);
        found->setObjectName(control + "Renamed");
        QCOMPARE(app::missingRoleControls(), QStringList{window->objectName() + u'.' + control});
        found->setObjectName(control);
        QVERIFY(app::missingRoleControls().isEmpty());
    }

    void wrongCodeRefused() {
        ProgramFixture program;
        storeDemoCodes();
        Form23->show();
        auto* edit = Form23->findChild<QLineEdit*>("Edit1");
        auto* enter = Form23->findChild<QPushButton*>("Button1");
        const QStringList tries{"", "   ", "Econom", "FOREMAN", "sklad2", "1234567", "econom foreman"};
        for (const QString& typed : tries) {
            edit->clear();
            QTest::keyClicks(edit, typed);
            program.messages.clear();
            QTest::mouseClick(enter, Qt::LeftButton);
            QCOMPARE(program.messages.shown().size(), 1);
            QCOMPARE(program.messages.last().text, QStringLiteral("Введены неверные данные."));
            QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(program.messages.last().icon, QMessageBox::Critical);
            QVERIFY(Form23->isVisible());
            QCOMPARE(edit->text(), typed);
            QVERIFY(!Form1->isVisible());
        }
        program.messages.clear();
        bool journalShown = false;
        logIn("econom", [&] { journalShown = Form1->isVisible(); });
        QVERIFY(journalShown);
        QVERIFY(program.messages.shown().isEmpty());
    }

    // A settings file without any code lets nobody in.
    void noCodesNoEntry() {
        ProgramFixture program;
        Form23->show();
        QTest::keyClicks(Form23->findChild<QLineEdit*>("Edit1"), "econom");
        QTest::mouseClick(Form23->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QCOMPARE(program.messages.texts(), QStringList{"Введены неверные данные."});
        QVERIFY(Form23->isVisible());
    }

    // The code is typed hidden; Enter logs in as "Вход" does.
    void enterLogsIn() {
        ProgramFixture program;
        storeDemoCodes();
        Form23->show();
        auto* edit = Form23->findChild<QLineEdit*>("Edit1");
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, "2468");
        QCOMPARE(edit->displayText(), QStringLiteral("****"));
        bool journalShown = false;
        whenModalOpens([&](QWidget* journal) {
            journalShown = journal == Form1;
            journal->close();
        });
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(journalShown);
        QVERIFY(!Form23->isVisible());
    }

    // The program ends when the journal closes, or on "Отмена" / Esc at the login.
    void programEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("journal closed") << "journal";
        QTest::newRow("Отмена") << "cancel";
        QTest::newRow("Esc") << "escape";
    }
    void programEnds() {
        QFETCH(QString, how);
        ProgramFixture program;
        storeDemoCodes();
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(60000);
        QTimer::singleShot(0, [how] {
            Form23->show();
            if (how == "journal")
                logIn("foreman");
            else if (how == "cancel")
                QTest::mouseClick(Form23->findChild<QPushButton*>("Button2"), Qt::LeftButton);
            else
                QTest::keyClick(Form23->findChild<QLineEdit*>("Edit1"), Qt::Key_Escape);
        });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!Form23->isVisible());
        QVERIFY(program.messages.shown().isEmpty());
    }
};

QTEST_MAIN(LoginWindowTest)
#include "tst_login_window.moc"
