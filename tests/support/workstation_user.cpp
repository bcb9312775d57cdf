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
    const QByteArray line = QStringLiteral("\n*:*:*:%1:%2\n").arg(name_, password).toUtf8();
    QFile former(QString::fromLocal8Bit(formerPassFile_));
    if (!former.open(QIODevice::ReadOnly))
        qFatal("cannot read the test server's password file");
    formerPasswords_ = former.readAll();
    former.close();
#ifdef Q_OS_WIN
    // The Windows build's tests run under Wine, whose ODBC hands the calls to the
    // host's driver: that reads the password file PGPASSFILE named when the program
    // started (qputenv reaches the Windows side's environment only). The line goes into
    // that file, and out again with the user; the Windows tests run one at a time, on a
    // copy of the file of their own.
    if (!former.open(QIODevice::Append) || former.write(line) != line.size() || !former.flush())
        qFatal("cannot write the workstation's password into the test server's password file");
#else
    QFile own(dir_.filePath(QStringLiteral("pgpass")));
    if (!own.open(QIODevice::WriteOnly))
        qFatal("cannot write the workstation's password file");
    own.write(formerPasswords_);
    own.write(line);
    own.close();
    own.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("PGPASSFILE", own.fileName().toLocal8Bit());
#endif
}

WorkstationUser::~WorkstationUser() {
#ifdef Q_OS_WIN
    QFile passwords(QString::fromLocal8Bit(formerPassFile_));
    if (!passwords.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || passwords.write(formerPasswords_) != formerPasswords_.size())
        qWarning("cannot take %s out of the test server's password file", qPrintable(name_));
#endif
    qputenv("PGPASSFILE", formerPassFile_);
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
