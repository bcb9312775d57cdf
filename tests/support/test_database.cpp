/*
 * Gives each test its own PostgreSQL database, cloned from a template, and the connections to
 * reach it. Server details come from environment variables. Databases are created and dropped over
 * one shared maintenance connection, while each TestDatabase works on its own rows through a
 * separate one. Failures during setup end the test program at once, whereas a failed drop only
 * warns.
 */
#include "test_database.h"

#include "rules/connection_string.h"
#include "core/db_error.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <QUuid>
#include <QtGlobal>
#include <QtTest>

namespace testing {

namespace {

QString requiredEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        qFatal("%s is not set: run the tests through the test command, which starts the server", name);
    return value;
}

// The process id alone is not unique over a run: Wine hands the same few ids to one
// test program after another, and a program that died left its databases behind.
QString uniqueSuffix() {
    static QAtomicInt counter;
    // The run part is made once per process and the counter once per call, giving for example
    // 4211_9f3ac01b_0 and then 4211_9f3ac01b_1. Digits, lower-case letters and underscores let the
    // name stand unquoted in SQL once it has a leading letter.
    static const QString run = QUuid::createUuid().toString(QUuid::Id128).left(8);
    return QStringLiteral("%1_%2_%3").arg(QCoreApplication::applicationPid()).arg(run).arg(counter.fetchAndAddRelaxed(1));
}

std::unique_ptr<Connection> connect(const QString& database, const QString& connectionName) {
    auto connection = std::make_unique<Connection>(connectionName);
    connection->setConnectionString(connectionString(database, serverUser()));
    try {
        connection->open();
    } catch (const DbError& e) {
        // qFatal ends the process, so callers never receive a connection that failed to open.
        qFatal("cannot connect to the test server (%s): %s", qPrintable(serverHost()), qPrintable(e.text()));
    }
    return connection;
}

}  // namespace

QString serverHost() { return requiredEnv("PIECEWORK_PGHOST"); }
QString serverUser() { return requiredEnv("PIECEWORK_PGUSER"); }
QString serverPort() { return qEnvironmentVariable("PIECEWORK_PGPORT"); }
QString odbcDriver() { return qEnvironmentVariable("PIECEWORK_ODBC_DRIVER"); }

void storeServerSettings(QSettings& settings) {
    settings.setValue(QStringLiteral("server/address"), serverHost());
    settings.setValue(QStringLiteral("server/user"), serverUser());
    // An unset port or driver leaves its key out instead of storing an empty value.
    if (!serverPort().isEmpty())
        settings.setValue(QStringLiteral("server/port"), serverPort());
    if (!odbcDriver().isEmpty())
        settings.setValue(QStringLiteral("server/driver"), odbcDriver());
}

QString connectionString(const QString& database, const QString& user) {
    return app::driverConnectionString({database, serverHost()}, user, {}, serverPort(), odbcDriver());
}

void execOnServer(const QString& statement) {
    // Opened on the first call and kept until the program ends. It uses the `postgres` database
    // because a session cannot drop the database it is connected to.
    static std::unique_ptr<Connection> server = connect(QStringLiteral("postgres"), QStringLiteral("test_server"));
    server->exec(statement, {}, QStringLiteral("test server"));
}

TestDatabase::TestDatabase() {
    const QString templateName = qEnvironmentVariable("PIECEWORK_TEST_TEMPLATE", QStringLiteral("piecework_template"));
    name_ = QStringLiteral("t_") + uniqueSuffix();
    try {
        // Identifiers cannot be bound as parameters, so the names go into the text. PostgreSQL
        // refuses to copy a template while other sessions are connected to it.
        execOnServer(QStringLiteral("create database %1 template %2").arg(name_, templateName));
    } catch (const DbError& e) {
        qFatal("cannot create the test database: %s", qPrintable(e.text()));
    }
    connection_ = connect(name_, QStringLiteral("test_") + name_);
}

TestDatabase::~TestDatabase() {
    // The test's own connection closes first; `force` then ends sessions still open, such as those
    // from newConnection. The exception is caught here because one leaving a destructor would
    // terminate the program.
    connection_.reset();
    try {
        execOnServer(QStringLiteral("drop database if exists %1 with (force)").arg(name_));
    } catch (const DbError& e) {
        qWarning("cannot drop the test database: %s", qPrintable(e.text()));
    }
}

void TestDatabase::exec(const QString& statement, const SqlParams& params) {
    connection_->exec(statement, params, QStringLiteral("test fixture"));
}

void TestDatabase::dropUniqueGuard(const QString& table, const QString& name) {
    // An index is dropped by its schema-qualified name, so "accounts_dep.norm" yields
    // "accounts_dep".
    const QString schema = table.section(u'.', 0, 0);
    // The constraint goes first: PostgreSQL will not drop an index that backs a constraint, and
    // dropping the constraint removes that index too. With `if exists`, the statement that does
    // not apply does nothing, hence the count afterwards.
    exec(QStringLiteral("alter table %1 drop constraint if exists %2").arg(table, name));
    exec(QStringLiteral("drop index if exists %1.%2").arg(schema, name));
    const QVariant left = scalar(QStringLiteral("select count(*) from pg_indexes where schemaname = :schema"
                                                " and indexname = :name"),
                                 {{QStringLiteral("schema"), schema}, {QStringLiteral("name"), name}});
    if (left.toInt() != 0)
        qFatal("the unique guard %s of %s is still there", qPrintable(name), qPrintable(table));
}

QVariant TestDatabase::scalar(const QString& statement, const SqlParams& params) {
    QSqlQuery query = connection_->exec(statement, params, QStringLiteral("test fixture"));
    // No row gives an invalid QVariant, while a NULL in the first column gives a valid one that is
    // null. Inserts with `returning id` deliver the new id this way.
    return query.next() ? query.value(0) : QVariant();
}

std::unique_ptr<Connection> TestDatabase::newConnection(const QString& connectionName) const {
    return connect(name_, connectionName);
}

}  // namespace testing
