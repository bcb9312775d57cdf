#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testing {

// A workstation's database user: a login role in one of the floor's group roles
// (db/roles.sql, loaded into the template by the test command), with its password in
// a password file of its own that libpq reads through PGPASSFILE while the object
// lives (the Windows build: in the file PGPASSFILE names already, see the source).
// The role is dropped again with it.
class WorkstationUser {
public:
    explicit WorkstationUser(const QString& groupRole);
    ~WorkstationUser();
    WorkstationUser(const WorkstationUser&) = delete;
    WorkstationUser& operator=(const WorkstationUser&) = delete;

    const QString& name() const { return name_; }

private:
    static inline int counter_ = 0;
    QString name_;
    QByteArray formerPassFile_;
    QByteArray formerPasswords_;
    QTemporaryDir dir_;
};

class TestDatabase;

// The program's connection, opened again as the workstation's user, as a workstation
// with that user in its settings connects.
void connectAs(const WorkstationUser& user, TestDatabase& db);

}  // namespace testing
