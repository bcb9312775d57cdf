/*
 * Checks how the driver's wrapping is taken off an error report. The wrapped reports have the
 * server's text, a semicolon, a line break and a sentence of the driver's own; serverMessage keeps
 * the first part and tidies its line breaks. When no server text is there, the driver's words are
 * what remains to show.
 */
#include "rules/driver_text.h"

#include <QtTest>

// What is left of the driver's report of a failure: the server's text alone.
class DriverTextTest : public QObject {
    Q_OBJECT
private slots:
    void serverMessage_data() {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("shown");
        QTest::newRow("statement refused")
            << "ERROR: relation \"accounts_dep.smena\" does not exist;\nError while executing the query"
            << "ERROR: relation \"accounts_dep.smena\" does not exist";
        // The server's language may vary, so the cut cannot rely on the word ERROR.
        QTest::newRow("server's text in Russian")
            << "ОШИБКА: повторяющееся значение ключа нарушает ограничение уникальности \"smena_key\";\n"
               "Error while executing the query"
            << "ОШИБКА: повторяющееся значение ключа нарушает ограничение уникальности \"smena_key\"";
        // The server's text already ended its line, so the semicolon stands alone; that line break
        // goes too.
        QTest::newRow("server's line ended: the separator alone on a line")
            << "FATAL:  terminating connection due to administrator command\n;\nError while executing the query"
            << "FATAL:  terminating connection due to administrator command";
        // A line that starts with a tab continues the one before, so the break and the tab become
        // one space.
        QTest::newRow("continuation lines joined")
            << "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n"
               "\tbefore or while processing the request.\n;\nError while executing the query"
            << "server closed the connection unexpectedly This probably means the server terminated abnormally "
               "before or while processing the request.";
        // DETAIL starts without a tab and is a line of its own, so its break stays.
        QTest::newRow("two server lines stay two")
            << "ERROR:  value too long\nDETAIL:  Key (id)=(1).;\nError while executing the query"
            << "ERROR:  value too long\nDETAIL:  Key (id)=(1).";
        // Nothing stands before the separator, and dropping the driver's sentence as well would
        // leave the user an empty message.
        QTest::newRow("only the driver's words") << ";\nError while executing the query"
                                                 << "Error while executing the query";
        QTest::newRow("a driver's message of its own") << "The connection has been lost"
                                                       << "The connection has been lost";
        // This semicolon is part of the server's text, with no driver sentence after it, so it
        // must not be taken for the separator.
        QTest::newRow("a semicolon inside stays") << "ERROR:  syntax error at or near \";\""
                                                  << "ERROR:  syntax error at or near \";\"";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void serverMessage() {
        QFETCH(QString, driver);
        QFETCH(QString, shown);
        QCOMPARE(db_text::serverMessage(driver), shown);
    }
};

QTEST_GUILESS_MAIN(DriverTextTest)
#include "tst_driver_text.moc"
