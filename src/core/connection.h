#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QList>
#include <QPair>

// Values bound to a statement's named parameters (":data" → date, ...).
using SqlParams = QList<QPair<QString, QVariant>>;

// One ODBC connection to the server database. All statements of the program go
// through `exec`, which binds every value as a parameter and turns failures into
// DbError. When the server side of the connection has gone away (a network blip,
// a restarted server), the connection is reopened once; a statement outside a
// transaction is then tried again, unless it writes and may have been done before its
// reply was lost (such a write is reported, never repeated); so is the first
// statement of a transaction (the transaction starts afresh on the new session); a
// later one inside a transaction is reported, since the transaction's earlier work is
// gone with the old session. A write of its own or a COMMIT whose reply was lost, and
// that no new session can settle, raises a DbError marked `mayHaveBeenDone`: its
// outcome is unknown until the rows are read again.
class Connection {
public:
    explicit Connection(const QString& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }
    void setConnectionString(const QString& odbcString);
    // Bounds for every session this connection opens from now on (0: the server's
    // own): a statement running longer, or waiting longer for a lock, is ended by the
    // server with an error ("canceling statement due to statement timeout", "... lock
    // timeout"), which `exec` raises as any other. A connection that is not made
    // within the statement bound (30 s at most; a server that takes the connection
    // and never answers) fails as one refused.
    void setSessionLimits(int statementMs, int lockMs);
    // The connect bound that setSessionLimits() set, in seconds.
    int connectSeconds() const { return connectSeconds_; }

    void open();   // throws DbError
    void close();
    bool isOpen() const;

    // Prepares, binds and executes; returns the active query (forward only).
    QSqlQuery exec(const QString& statement, const SqlParams& params, const QString& action);

    // Names the session for the server (its application_name, which the change log
    // records beside the database user); a reopened session is named again.
    void setSessionName(const QString& name);

    void begin();
    // A COMMIT the server refuses (a deferred constraint, a lost session) rolls the
    // transaction back, leaves the connection in autocommit and throws DbError.
    void commit();
    void rollback();
    bool inTransaction() const { return transactionDepth_ > 0; }

    QSqlDatabase database() const;

private:
    friend class Transaction;
    bool isBroken();
    void reopen();
    // Makes the session's statements read-only (or not); false when that failed.
    bool setReadOnly(bool readOnly);
    // Sets the session limits on a session just opened.
    void applySessionLimits();

    void applySessionName();

    QString name_;
    int statementMs_ = 0;
    int lockMs_ = 0;
    int connectSeconds_ = 30;
    QString sessionName_;
    int transactionDepth_ = 0;
    // Statements that succeeded since the outermost transaction began.
    int statementsInTransaction_ = 0;
};

class DbError;

// Why a connection could not be made, as the server or libpq said it ("FATAL:
// password authentication failed for user ...", "... failed: No such file or
// directory"), for the line beneath the system's own message: one line per line of
// the text, trimmed, any control character (which a terminal would act on) shown as
// "?".
QString connectionFailureReason(const DbError& failure);

// Writes that belong together: commits on `commit()`, rolls back when it goes out of
// scope without one. Nested transactions join the outer one.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool outer_;
    bool done_ = false;
};
