#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Connection;

// Reading the change log (accounts_dep.change_log), which the database writes itself
// for every insert, change and delete of records, time sheet rows, operations, norms,
// operation types, products and persons.
// A database without the log, or a session that may not read it, reads as an empty
// log: nothing the program does needs it.
namespace history {

// The tables the log covers, by their names in the log.
inline const QString kRecords = QStringLiteral("accounts_dep.smena");
inline const QString kOperations = QStringLiteral("accounts_dep.oper");
inline const QString kNorms = QStringLiteral("accounts_dep.norm");
inline const QString kPersons = QStringLiteral("cmn_contractor.person");
inline const QString kTimeSheet = QStringLiteral("accounts_dep.h_tabel");
inline const QString kOperationTypes = QStringLiteral("accounts_dep.vid_oper");
inline const QString kProducts = QStringLiteral("cmn_gds_and_srv.gds_and_srv");
// The closing date of months: a row for each closing and reopening.
inline const QString kPeriodClose = QStringLiteral("accounts_dep.period_close");

// What to list. The period is from `from` included to `to` excluded, days of the
// server's own time zone whatever the client's (PGTZ, TZ); a row's history takes all
// of its changes whatever the period.
struct ChangeFilter {
    QDate from;
    QDate to;
    std::optional<int> workerId;   // a person's id; also finds records naming it by its number,
                                   // and rows a change moved away from the worker
    QString table;                 // one of the tables above; empty: all
    QString user;                  // database user; empty: all
    std::optional<long long> rowId;   // with `table`: one row's history
};

// One log row as read.
struct Change {
    long long id = 0;
    QDateTime at;              // the server's wall clock, with its offset from UTC
    QString user;              // database user
    QString session;           // the client's application_name
    QString table;
    long long rowId = 0;
    QString workerName;        // the worker the row belongs to, by today's name; empty when none
    QString operation;         // INSERT, UPDATE or DELETE
    QJsonObject before;        // changed columns before (the whole row of a delete)
    QJsonObject after;         // changed columns after (the whole row of an insert)
    QString subject;           // whom or what the row is about, named as at the change
    QJsonObject names;         // names at the change of the ids the values refer to:
                               // {"w_id": {"9": "Петров П.П."}}
};

// Whether the log exists and this session may read it.
enum class LogAccess { Readable, Refused, Missing };
LogAccess logAccess(Connection& connection);
bool logReadable(Connection& connection);

// The changes the filter asks for, oldest first.
std::vector<Change> readChanges(Connection& connection, const ChangeFilter& filter);

// The database users that appear in the log, sorted.
QStringList logUsers(Connection& connection);

}  // namespace history
