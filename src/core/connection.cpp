#include "core/connection.h"

#include "core/db_error.h"
#include "core/odbc_diagnostics.h"
#include "core/quiet_driver.h"
#include "core/user_locale.h"
#include "rules/driver_text.h"

#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// The server's text of the failure, without the driver's framing of it.
QString driverText(const QSqlError& error) {
    QString text = db_text::serverMessage(error.databaseText());
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text;
}

// SQLSTATE class 08 is "connection exception"; 57P01..57P03 are the server going
// away (terminated backend, shutdown). psqlODBC reports a lost socket as 08S01, or,
// when the loss is found only as the next statement is sent, as the general S1000
// "The connection has been lost".
bool looksLikeLostConnection(const QSqlError& error, const QString& sqlState) {
    const QString state = sqlState.isEmpty() ? error.nativeErrorCode() : sqlState;
    const QString text = error.text();
    return state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
        || text.contains(QLatin1String("terminating connection"))
        || text.contains(QLatin1String("server closed the connection"))
        || text.contains(QLatin1String("no connection to the server"))
        || text.contains(QLatin1String("Could not send Query"))
        || text.contains(QLatin1String("The connection has been lost"));
}

// Of the lost sessions, those where the statement cannot have been done: the server's
// own notice that it ended the session (an administrator's termination, a shutdown),
// which either came before the statement or, during it, rolled it back; or a session
// already known to be dead, to which nothing was sent. Any other loss (the connection
// closed, a reply that never came) may have come after the server did the statement.
bool statementNotDone(const QSqlError& error, const QString& sqlState) {
    const QString state = sqlState.isEmpty() ? error.nativeErrorCode() : sqlState;
    const QString text = error.text();
    return state.startsWith(QLatin1String("57P")) || text.contains(QLatin1String("terminating connection"))
        || text.contains(QLatin1String("no connection to the server"))
        || text.contains(QLatin1String("Could not send Query"));
}

// A statement that only reads (or sets the session's own state): nothing of it stays
// done in the database when its reply is lost.
bool onlyReads(const QString& statement) {
    const QString text = statement.trimmed().toLower();
    return text.startsWith(QLatin1String("select")) && !text.contains(QLatin1String(" for update"));
}

// A write sent to the server whose reply was lost with the connection: the server may
// have done it. Said in the error's own text, so that every box showing it says so.
DbError outcomeUnknown(const QString& action, const QString& driverMessage, const QString& sqlState) {
    return DbError(action,
                   QStringLiteral("%1 Связь с сервером прервалась до его ответа: изменение могло быть записано."
                                  " Обновите данные и проверьте, прежде чем повторять.")
                       .arg(driverMessage),
                   sqlState, DbError::Outcome::MayHaveBeenDone);
}

}  // namespace

Connection::Connection(const QString& name) : name_(name) {
    // Before the driver is first loaded: it reads its logging from the registration then.
    app::odbc::quietDriverLogs();
    // The driver converts numbers with the C library's locale: keep it in the C form.
    app::adoptUserLocale();
    QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
}

Connection::~Connection() {
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

void Connection::setConnectionString(const QString& odbcString) {
    QSqlDatabase db = database();
    db.setDatabaseName(odbcString);
}

void Connection::setSessionLimits(int statementMs, int lockMs) {
    statementMs_ = statementMs;
    lockMs_ = lockMs;
    // The driver hands the login timeout to libpq as its connect_timeout, which
    // bounds the whole connect: reaching the server, its answers and the login. A
    // connect takes a moment; the statement bound may be minutes.
    constexpr int kLongestConnectSeconds = 30;
    // libpq takes 2 s at the least.
    connectSeconds_ = statementMs > 0 ? std::clamp((statementMs + 999) / 1000, 2, kLongestConnectSeconds)
                                      : kLongestConnectSeconds;
    QSqlDatabase db = database();
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectSeconds_));
}

void Connection::open() {
    QSqlDatabase db = database();
    if (db.isOpen())
        return;
    if (!db.open())
        throw DbError(QStringLiteral("Подключение к БД"), driverText(db.lastError()));
    transactionDepth_ = 0;
    applySessionLimits();
}

void Connection::applySessionLimits() {
    if (statementMs_ <= 0 && lockMs_ <= 0)
        return;
    // Plain numbers the program formats; a session that refuses them works unbounded,
    // which the statements themselves will show if the session is broken.
    QSqlQuery limits(database());
    limits.exec(QStringLiteral("set statement_timeout = %1").arg(statementMs_));
    limits.exec(QStringLiteral("set lock_timeout = %1").arg(lockMs_));
}

void Connection::close() {
    QSqlDatabase db = database();
    db.close();
    transactionDepth_ = 0;
}

bool Connection::isOpen() const { return database().isOpen(); }

bool Connection::isBroken() {
    QSqlDatabase db = database();
    if (!db.isOpen())
        return true;
    QSqlQuery probe(db);
    return !probe.exec(QStringLiteral("select 1"));
}

void Connection::reopen() {
    QSqlDatabase db = database();
    db.close();
    transactionDepth_ = 0;
    if (db.open()) {
        applySessionLimits();
        applySessionName();
    }
}

void Connection::setSessionName(const QString& name) {
    sessionName_ = name;
    exec(QStringLiteral("select set_config('application_name', :name, false)"), {{QStringLiteral("name"), name}},
         QStringLiteral("Имя сеанса"));
}

// Best effort on a fresh session: a failure here shows at the next statement anyway.
void Connection::applySessionName() {
    if (sessionName_.isEmpty())
        return;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("select set_config('application_name', ?, false)"));
    query.addBindValue(sessionName_);
    query.exec();
}

QSqlQuery Connection::exec(const QString& statement, const SqlParams& params, const QString& action) {
    auto attempt = [&](QSqlError& failure, QString& failureState) -> std::optional<QSqlQuery> {
        QSqlQuery query(database());
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        bool ok;
        if (params.isEmpty()) {
            ok = query.exec(statement);
        } else {
            ok = query.prepare(statement);
            if (ok) {
                for (const auto& [name, value] : params)
                    query.bindValue(name.startsWith(u':') ? name : u':' + name, value);
                ok = query.exec();
            }
        }
        if (ok)
            return query;
        failure = query.lastError();
        failureState = odbc::sqlState(query);
        return std::nullopt;
    };

    QSqlError failure;
    QString failureState;
    if (auto query = attempt(failure, failureState)) {
        if (inTransaction())
            ++statementsInTransaction_;
        return std::move(*query);
    }
    // Inside a transaction any failure aborts it, so a probe would fail there too; only
    // the error itself can tell a lost session apart.
    if (looksLikeLostConnection(failure, failureState) || (!inTransaction() && isBroken())) {
        const int depth = transactionDepth_;
        const bool wasInTransaction = inTransaction();
        // A transaction that had done nothing yet loses nothing with the old session:
        // the server rolled its first statement back with it.
        const bool canRetry = !wasInTransaction || statementsInTransaction_ == 0;
        // A statement of its own commits as it runs: when only its reply was lost, it
        // may be done already.
        const bool mayBeDone = !wasInTransaction && !statementNotDone(failure, failureState);
        reopen();
        if (canRetry && isOpen() && (!wasInTransaction || database().transaction())) {
            if (wasInTransaction)
                transactionDepth_ = depth;
            // Such a statement is tried again read-only, so the server refuses it if it
            // writes, and a write is never done twice.
            if (mayBeDone && !setReadOnly(true))
                throw outcomeUnknown(action, driverText(failure), failureState);
            QSqlError second;
            QString secondState;
            auto query = attempt(second, secondState);
            if (mayBeDone)
                setReadOnly(false);
            if (query) {
                if (inTransaction())
                    ++statementsInTransaction_;
                return std::move(*query);
            }
            if (secondState == QLatin1String("25006"))   // read-only transaction: it writes
                throw outcomeUnknown(action, driverText(failure), failureState);
            failure = second;
            failureState = secondState;
        } else if (mayBeDone && !onlyReads(statement)) {
            // No new session to ask on: whether the write was done stays unknown.
            throw outcomeUnknown(action, driverText(failure), failureState);
        }
    }
    throw DbError(action, driverText(failure), failureState);
}

bool Connection::setReadOnly(bool readOnly) {
    QSqlQuery query(database());
    return query.exec(readOnly ? QStringLiteral("set default_transaction_read_only = on")
                               : QStringLiteral("set default_transaction_read_only = off"));
}

void Connection::begin() {
    if (!database().transaction()) {
        // The session may have gone away since the last statement: reopen once.
        if (isBroken())
            reopen();
        if (!database().transaction())
            throw DbError(QStringLiteral("Начало транзакции"), driverText(database().lastError()));
    }
    transactionDepth_ = 1;
    statementsInTransaction_ = 0;
}

void Connection::commit() {
    if (!database().commit()) {
        const QSqlError error = database().lastError();
        const QString state = odbc::sqlState(database());
        const QString failure = driverText(error);
        // The server ends a transaction whose COMMIT fails, but the driver stays out of
        // autocommit until it is told to roll back: without that, every later statement
        // would run in a transaction nobody commits.
        rollback();
        const QString action = QStringLiteral("Завершение транзакции");
        // A COMMIT whose reply was lost may have been done: the transaction's writes
        // are then in the database, or not, and only reading them again tells.
        if (looksLikeLostConnection(error, state) && !statementNotDone(error, state))
            throw outcomeUnknown(action, failure, state);
        throw DbError(action, failure, state);
    }
    transactionDepth_ = 0;
}

void Connection::rollback() {
    transactionDepth_ = 0;
    database().rollback();
}

QString connectionFailureReason(const DbError& failure) {
    QStringList lines;
    for (QString line : failure.driverMessage().split(u'\n')) {
        for (QChar& c : line)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = u'?';
        line = line.trimmed();
        while (line.endsWith(u'?'))   // a carriage return or tab at the line's end
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines.join(u'\n');
}

Transaction::Transaction(Connection& connection)
    : connection_(connection), outer_(!connection.inTransaction()) {
    if (outer_)
        connection_.begin();
    else
        ++connection_.transactionDepth_;
}

Transaction::~Transaction() {
    if (done_)
        return;
    if (outer_)
        connection_.rollback();
    else
        --connection_.transactionDepth_;
}

void Transaction::commit() {
    done_ = true;
    if (outer_)
        connection_.commit();
    else
        --connection_.transactionDepth_;
}
