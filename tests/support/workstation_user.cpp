#include "workstation_user.h"

#include "core/connection.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "rules/connection_string.h"
#include "test_database.h"
#include "windows/forms.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace testing {

WorkstationUser::WorkstationUser(const QString& groupRole)
    : name_(QStringLiteral("ws_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter_)),
      formerPassFile_(qgetenv("PGPASSFILE")) {
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 16);
    execOnServer(QStringLiteral("create role %1 login password '%2' in role %3").arg(name_, password, groupRole));
    QFile former(QString::fromLocal8Bit(formerPassFile_));
    if (!former.open(QIODevice::ReadOnly))
        qFatal("cannot read the test server's password file");
    formerPasswords_ = former.readAll();
    former.close();
#ifdef Q_OS_WIN
    // The Windows build's tests run under Wine, where the ODBC driver's libpq is the
    // host's: it reads the host's environment as it was when the test started, so a
    // PGPASSFILE set from here never reaches it. The user's line goes into the file it
    // reads already, and out again with the user.
    QFile own(former.fileName());
#else
    QFile own(dir_.filePath(QStringLiteral("pgpass")));
#endif
    if (!own.open(QIODevice::WriteOnly))
        qFatal("cannot write the workstation's password file");
    own.write(formerPasswords_);
    own.write(QStringLiteral("\n*:*:*:%1:%2\n").arg(name_, password).toUtf8());
    own.close();
    own.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("PGPASSFILE", own.fileName().toLocal8Bit());
}

WorkstationUser::~WorkstationUser() {
    qputenv("PGPASSFILE", formerPassFile_);
#ifdef Q_OS_WIN
    QFile former(QString::fromLocal8Bit(formerPassFile_));
    if (!former.open(QIODevice::WriteOnly) || former.write(formerPasswords_) != formerPasswords_.size())
        qWarning("cannot take %s out of the password file again", qPrintable(name_));
#endif
    try {
        execOnServer(QStringLiteral("drop role if exists %1").arg(name_));
    } catch (const DbError& e) {
        qWarning("cannot drop %s: %s", qPrintable(name_), qPrintable(e.text()));
    }
}

void connectAs(const WorkstationUser& user, TestDatabase& db) {
    Connection& connection = DataModule6->ADO_DB;
    connection.close();
    connection.setConnectionString(connectionString(db.name(), user.name()));
    QVERIFY_SQL(connection.open());
}

}  // namespace testing
