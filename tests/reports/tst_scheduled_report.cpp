// Linux only (not built for Windows): the README's crontab line, run by /bin/sh with
// cron's environment, as a user of the machine.
#include "core/settings.h"
#include "headless_run.h"
#include "test_database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

using namespace testing;

namespace {

const QString kEconomist = QStringLiteral("abcdef");

// The crontab line of the README: its five time fields and its command.
struct CronLine {
    QString schedule;
    QString command;
};

CronLine readmeCronLine() {
    QFile readme(qEnvironmentVariable("PIECEWORK_SOURCE_DIR") + QStringLiteral("/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(QStringLiteral("^\\s+((?:\\S+\\s+){4}\\S+)\\s+(.*\\bpiecework --report=.*)$"));
    for (const QString& text : QString::fromUtf8(readme.readAll()).split(u'\n'))
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            return {match.captured(1), match.captured(2)};
    return {};
}

QByteArray userName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user ? QByteArray(user->pw_name) : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size()
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

// The README's crontab line, run as cron runs it: by /bin/sh, with only HOME, LOGNAME,
// SHELL and PATH in the environment, after cron's own reading of "%". In the user's
// home are only what the README asks for: the settings, the password file, the code
// file and the reports folder; the database is the default one on the server of the
// settings.
class ScheduledReportTest : public QObject {
    Q_OBJECT
private slots:
    void readmeCronLineWritesLastMonth() {
        const CronLine cron = readmeCronLine();
        QVERIFY2(!cron.command.isEmpty(), "no crontab line in the README");
        QCOMPARE(cron.schedule, QStringLiteral("0 6 1 * *"));
        // Cron ends the command at the first "%" that is not written "\%".
        QVERIFY2(!cron.command.contains(QRegularExpression(QStringLiteral("(?<!\\\\)%"))), qPrintable(cron.command));
        QVERIFY2(!cron.command.endsWith(u'\\'), "crontab has no continuation lines");
        const QString command = QString(cron.command).replace(QStringLiteral("\\%"), QStringLiteral("%"));

        QTemporaryDir home;
        const QString settings = home.filePath(QStringLiteral(".config/Piecework/piecework.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(settings).absolutePath()));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("reports"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("bin"))));
        QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/../piecework"),
                            home.filePath(QStringLiteral("bin/piecework"))));
        app::settings::useFile(settings);
        app::settings::store().setValue(QStringLiteral("server/address"), serverHost());
        app::settings::store().setValue(QStringLiteral("server/user"), serverUser());
        storeCodes({{QStringLiteral("economist"), kEconomist}});
        QVERIFY(app::settings::save());
        QFile serverPasswords(qEnvironmentVariable("PGPASSFILE"));
        QVERIFY(serverPasswords.open(QIODevice::ReadOnly));
        QVERIFY(writeFile(home.filePath(QStringLiteral(".pgpass")), serverPasswords.readAll()));
        QVERIFY(writeFile(home.filePath(QStringLiteral(".config/Piecework/report-code")), kEconomist.toUtf8() + '\n'));

        // The database the program connects to when the command line names none.
        execOnServer(QStringLiteral("drop database if exists orv_erp with (force)"));
        execOnServer(QStringLiteral("create database orv_erp template %1")
                         .arg(qEnvironmentVariable("PIECEWORK_TEST_TEMPLATE", QStringLiteral("piecework_template"))));

        QProcess cronJob;
        cronJob.start(QStringLiteral("env"),
                      {QStringLiteral("-i"), QStringLiteral("HOME=") + home.path(),
                       QStringLiteral("LOGNAME=") + QString::fromLocal8Bit(userName()), QStringLiteral("SHELL=/bin/sh"),
                       QStringLiteral("PATH=") + home.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"),
                       QStringLiteral("/bin/sh"), QStringLiteral("-c"), command});
        QVERIFY(cronJob.waitForStarted());
        const bool finished = cronJob.waitForFinished(120000);
        const QByteArray mailed = cronJob.readAllStandardOutput() + cronJob.readAllStandardError();
        execOnServer(QStringLiteral("drop database if exists orv_erp with (force)"));
        QVERIFY(finished);

        // Cron mails whatever the job writes: nothing.
        QCOMPARE(QString::fromLocal8Bit(mailed), QString());
        QCOMPARE(cronJob.exitCode(), 0);
        const QDate from = QDate::currentDate().addMonths(-1).addDays(1 - QDate::currentDate().day());
        const QString out = home.filePath(QStringLiteral("reports/workers-%1.pdf").arg(from.toString(QStringLiteral("yyyy-MM"))));
        QVERIFY2(QFile::exists(out), qPrintable(QDir(home.filePath(QStringLiteral("reports"))).entryList().join(u' ')));
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QString period = QStringLiteral("с %1 по %2").arg(russian.toString(from, QLocale::ShortFormat),
                                                               russian.toString(from.addMonths(1), QLocale::ShortFormat));
        const QString text = pdfText(out);
        QVERIFY2(text.contains(period), qPrintable(period + u'\n' + text));
    }
};

QTEST_MAIN(ScheduledReportTest)
#include "tst_scheduled_report.moc"
