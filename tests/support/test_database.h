#pragma once

#include "core/connection.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

namespace testing {

// Where the test command's server is: its socket folder and user (exported by the
// test command). A test run without them fails at once rather than skip.
QString serverHost();
QString serverUser();
// The test server's port and the ODBC driver's name where they are not the
// platform's own (PIECEWORK_PGPORT, PIECEWORK_ODBC_DRIVER: a server on 127.0.0.1 for
// the Windows build under Wine); empty otherwise.
QString serverPort();
QString odbcDriver();
// Writes where the program finds the test server into its settings: server/address,
// server/user and, where they are not the platform's own, server/port and server/driver.
void storeServerSettings(QSettings& settings);
// The driver string of `database` on the test server as `user`.
QString connectionString(const QString& database, const QString& user);

// A fresh database made from the template that holds the schema; dropped again when
// the object goes. Each test gets its own, so tests never see each other's rows.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return name_; }

    // A connection of the test's own (not the program's ADO_DB) for arranging rows and
    // reading back what the program wrote.
    Connection& sql() { return *connection_; }
    void exec(const QString& statement, const SqlParams& params = {});
    QVariant scalar(const QString& statement, const SqlParams& params = {});
    // Removes the database's own guard against duplicates, the unique index or unique
    // constraint `name` of `table` ("schema.table"), from this test's copy: a duplicate
    // refused afterwards was refused by the client's check alone, not by the server.
    void dropUniqueGuard(const QString& table, const QString& name);
    // A second client: a connection of its own to the same database.
    std::unique_ptr<Connection> newConnection(const QString& connectionName) const;

private:
    QString name_;
    std::unique_ptr<Connection> connection_;
};

// Runs a statement on the server's maintenance database (create/drop databases).
void execOnServer(const QString& statement);

}  // namespace testing

// Fails the test with the driver's message when a statement throws.
#define QVERIFY_SQL(expression)                                              \
    do {                                                                     \
        try {                                                                \
            expression;                                                      \
        } catch (const DbError& e) {                                         \
            QFAIL(qPrintable(QStringLiteral("%1 failed: %2").arg(QStringLiteral(#expression), e.text()))); \
        }                                                                    \
    } while (false)
