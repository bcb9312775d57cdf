#pragma once

#include "app/connection.h"

#include <QString>
#include <QStringList>

// The baseline of every program figure: the same statements run by psql, a plain
// client of the database, as a whole process (its start, its connection, the
// statements, every row printed unaligned to /dev/null, its end), measured in the
// same run. Parameters are written into the statement as literals, so the server
// plans and runs the same statement the program sends.
namespace bench {

// The statement with each named parameter (":data") replaced by its value as a SQL
// literal; casts ("::integer") are left alone.
QString withLiterals(const QString& statement, const SqlParams& params);

// A psql script for `database`, written once (at a benchmark's setup) and run as
// many times as the benchmark needs.
class PsqlScript {
public:
    PsqlScript() = default;
    PsqlScript(const QString& database, const QStringList& statements);
    // Runs psql on the script and waits for it; a failure ends the benchmark program.
    void run() const;

private:
    QString database_;
    QString file_;
};

}  // namespace bench
