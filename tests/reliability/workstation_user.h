#pragma once

// Workstations' database users for the fault suite: a login role in one of the
// floor's group roles (db/roles.sql, loaded into the template by the test command).
#include "core/connection.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "rules/connection_string.h"
#include "test_database.h"
#include "windows/forms.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace reliability {

// A workstation's database user: a login role in one of the floor's group roles
// (db/roles.sql, loaded into the template by the test command), with its password in
// a password file of its own that libpq reads through PGPASSFILE.
class WorkstationUser {
public:
    explicit WorkstationUser(const QString& groupRole)
        : name_(QStringLiteral("ws_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter_)),
          formerPassFile_(qgetenv("PGPASSFILE")) {
        const QString password = QString::number(QRandomGenerator::system()->generate64(), 16);
        testing::execOnServer(
            QStringLiteral("create role %1 login password '%2' in role %3").arg(name_, password, groupRole));
        QFile former(QString::fromLocal8Bit(formerPassFile_));
        QFile own(dir_.filePath(QStringLiteral("pgpass")));
        if (!former.open(QIODevice::ReadOnly) || !own.open(QIODevice::WriteOnly))
            qFatal("cannot write the workstation's password file");
        own.write(former.readAll());
        own.write(QStringLiteral("\n*:*:*:%1:%2\n").arg(name_, password).toUtf8());
        own.close();
        own.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("PGPASSFILE", own.fileName().toLocal8Bit());
    }
    ~WorkstationUser() {
        qputenv("PGPASSFILE", formerPassFile_);
        try {
            testing::execOnServer(QStringLiteral("drop role if exists %1").arg(name_));
        } catch (const DbError& e) {
            qWarning("cannot drop %s: %s", qPrintable(name_), qPrintable(e.text()));
        }
    }
    const QString& name() const { return name_; }

private:
    static inline int counter_ = 0;
    QString name_;
    QByteArray formerPassFile_;
    QTemporaryDir dir_;
};

// The program's connection, opened again as the workstation's user, as a workstation
// with that user in its settings connects.
inline void connectAs(const WorkstationUser& user, testing::TestDatabase& db) {
    Connection& connection = DataModule6->ADO_DB;
    connection.close();
    connection.setConnectionString(app::driverConnectionString({db.name(), testing::serverHost()}, user.name()));
    QVERIFY_SQL(connection.open());
}

}  // namespace reliability
