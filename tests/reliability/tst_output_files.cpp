#include "app/access_codes.h"
#include "core/settings.h"
#include "fault_support.h"
#include "headless_run.h"
#include "program_fixture.h"
#include "app/headless_report.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace testing;
using namespace reliability;

namespace {

const QString kEconomistCode = QStringLiteral("qazwsx");

// The economist's code, hashed once for the run (a hash is slow to make on purpose).
void storeEconomistCode() {
    static const QString hash = app::codes::hash(kEconomistCode);
    app::settings::store().setValue(QStringLiteral("codes/economist"), hash);
    app::settings::store().sync();
}

// The report command writing `report` (a PDF, or the product workbook) to `out`.
HeadlessOutcome writeReport(ProgramFixture& program, const QString& report, const QString& out) {
    return runHeadless(program, kEconomistCode, {QStringLiteral("--report=") + report, QStringLiteral("--out=") + out});
}

const QStringList kReports{QStringLiteral("workers"), QStringLiteral("excel-products")};

// The report's file name: the command takes only its own kind of file.
QString fileOf(const QString& report) {
    return report + (report == QLatin1String("excel-products") ? QStringLiteral(".xlsx") : QStringLiteral(".pdf"));
}

QStringList temporaryFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
}

struct stat statusOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// What can stand at the report's path instead of a file.
enum class NotAFile { Pipe, Folder, Device, Link };

// Puts it there; false when this user cannot make one.
bool make(NotAFile kind, const QString& path, const QString& linkedFile) {
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case NotAFile::Pipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    case NotAFile::Folder:
        return QDir().mkdir(path);
    case NotAFile::Device:   // like /dev/full: a root-run report must not replace it
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    case NotAFile::Link:
        return QFile(linkedFile).open(QIODevice::WriteOnly) && QFile::link(linkedFile, path);
    }
    return false;
}

mode_t typeOf(NotAFile kind) {
    switch (kind) {
    case NotAFile::Pipe:
        return S_IFIFO;
    case NotAFile::Folder:
        return S_IFDIR;
    case NotAFile::Device:
        return S_IFCHR;
    case NotAFile::Link:
        return S_IFLNK;
    }
    return 0;
}

}  // namespace

Q_DECLARE_METATYPE(NotAFile)

// The files a report or export writes: only a regular file or a new path is written,
// a replaced file keeps who may read it, and a write cut short leaves nothing behind
// for long.
class OutputFilesTest : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatIsNotAFile_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<NotAFile>("kind");
        QTest::addColumn<QString>("why");
        const QString notRegular = QStringLiteral(
            "это не обычный файл (канал, устройство или ссылка); писать можно только в обычный файл или в новый");
        for (const QString& report : kReports) {
            const QByteArray r = report.toUtf8();
            QTest::addRow("%s to a named pipe", r.constData()) << report << NotAFile::Pipe << notRegular;
            QTest::addRow("%s to a folder", r.constData()) << report << NotAFile::Folder << "это папка, а не файл";
            QTest::addRow("%s to a device", r.constData()) << report << NotAFile::Device << notRegular;
            QTest::addRow("%s to a symbolic link", r.constData()) << report << NotAFile::Link << notRegular;
        }
    }
    void refusesWhatIsNotAFile() {
        QFETCH(QString, report);
        QFETCH(NotAFile, kind);
        QFETCH(QString, why);
        ProgramFixture program;
        storeEconomistCode();
        const QString folder = program.dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        const QString out = folder + u'/' + fileOf(report);
        const QString linked = program.dir.filePath(QStringLiteral("linked"));
        if (!make(kind, out, linked))
            QSKIP("this user cannot make one");

        const HeadlessOutcome outcome = writeReport(program, report, out);

        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.errors.endsWith(why + (report == QLatin1String("workers") ? "." : "")),
                 qPrintable(outcome.errors));
        QCOMPARE(statusOf(out).st_mode & S_IFMT, typeOf(kind));
        QCOMPARE(temporaryFilesIn(folder), QStringList());
        if (kind == NotAFile::Link)
            QCOMPARE(QFileInfo(linked).size(), 0);
    }

    void keepsPermissionsOfReplacedFile_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("mode");
        for (const QString& report : kReports)
            for (const int mode : {0600, 0640, 0604, 0664})
                QTest::addRow("%s over %o", report.toUtf8().constData(), mode) << report << mode;
    }
    void keepsPermissionsOfReplacedFile() {
        QFETCH(QString, report);
        QFETCH(int, mode);
        ProgramFixture program;
        storeEconomistCode();
        const QString out = program.dir.filePath(fileOf(report));
        {
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the report of last month");
        }
        QCOMPARE(::chmod(QFile::encodeName(out).constData(), static_cast<mode_t>(mode)), 0);

        const HeadlessOutcome outcome = writeReport(program, report, out);

        QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        QVERIFY(QFileInfo(out).size() > 100);
        QCOMPARE(static_cast<int>(statusOf(out).st_mode & 07777), mode);
    }

    // Temporary files of writes that were cut short go with the next write to the
    // folder; one that a live writer holds, and other files, stay.
    void removesAbandonedTemporaries() {
        ProgramFixture program;
        storeEconomistCode();
        const QString folder = program.dir.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList abandoned{QStringLiteral(".~workers.pdf.Ab12Cd"), QStringLiteral(".~products.xlsx.zZ9yY8")};
        const QStringList kept{QStringLiteral(".~notes.txt"), QStringLiteral(".~live.pdf.Qw12Er"),
                               QStringLiteral("workers.pdf.Ab12Cd")};
        for (const QString& name : abandoned + kept) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half a report");
        }
        // A writer still at work holds its temporary file's lock.
        const int live = ::open(QFile::encodeName(QDir(folder).filePath(kept.at(1))).constData(), O_RDONLY);
        QVERIFY(live >= 0);
        QCOMPARE(::flock(live, LOCK_EX | LOCK_NB), 0);

        for (const QString& report : kReports) {
            const HeadlessOutcome outcome = writeReport(program, report, QDir(folder).filePath(fileOf(report)));
            QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        }
        ::close(live);

        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected = kept;
        for (const QString& report : kReports)
            expected.append(fileOf(report));
        expected.sort();
        QCOMPARE(left, expected);
    }
};

QTEST_MAIN(OutputFilesTest)
#include "tst_output_files.moc"
