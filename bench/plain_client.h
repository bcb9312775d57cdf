#pragma once

#include "core/connection.h"

#include <QString>
#include <QStringList>

struct pg_conn;

// The baseline of every program figure: the same statements run by a plain client
// of the database, libpq in this same process, measured in the same run. Its
// connection to each database is opened once, before any timing, as the program's
// is; a statement is sent with its parameters written in as SQL literals (so the
// server plans and runs the same statement the program sends, in one round trip),
// and every value of every row is read as text, as a plain client would print it.
namespace bench {

// The statement with each named parameter (":data") replaced by its value as a SQL
// literal; casts ("::integer") are left alone.
QString withLiterals(const QString& statement, const SqlParams& params);

class PlainClient {
public:
    // The client's connection to `database` on the benchmark server.
    static PlainClient& of(const QString& database);

    // Runs a statement and reads every value; returns the number of rows. A failure
    // ends the benchmark program.
    int query(const QString& statement);
    // The first value of the first row.
    QString scalar(const QString& statement);

private:
    explicit PlainClient(const QString& database);
    pg_conn* connection_ = nullptr;
};

// Statements run one after another by the plain client, as one baseline iteration.
struct PlainScript {
    QString database;
    QStringList statements;
    void run() const {
        PlainClient& client = PlainClient::of(database);
        for (const QString& statement : statements)
            client.query(statement);
    }
};

}  // namespace bench
