#include "app/access_codes.h"
#include "core/settings.h"
#include "fault_support.h"
#include "headless_run.h"
#include "program_fixture.h"
#include "app/headless_report.h"

#include "core/file_in_place.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

// On Windows the paths a report is written by are the same (a regular file or a new
// path only, a temporary file beside it that takes its place, abandoned temporaries
// removed); what stands for file modes, owners, pipes, devices and mounts is Linux's,
// and those cases say so and are skipped there.
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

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

// Every writer the program has: a PDF, a workbook and a CSV file, by the report
// command, with the file name each is written under.
struct Output {
    QString report;
    QString fileName;
};
const QList<Output> kOutputs{{QStringLiteral("workers"), QStringLiteral("workers.pdf")},
                             {QStringLiteral("excel-products"), QStringLiteral("products.xlsx")},
                             {QStringLiteral("changes"), QStringLiteral("changes.csv")}};

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report's file name: the command takes only its own kind of file.
QString fileOf(const QString& report) {
    return report + (report == QLatin1String("excel-products") ? QStringLiteral(".xlsx") : QStringLiteral(".pdf"));
}

QStringList temporaryFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
}

// What can stand at the report's path instead of a file.
enum class NotAFile { Pipe, Folder, Device, Link };

#ifndef Q_OS_WIN
// Another user of the machine, as root makes one for a test: files chowned to a uid
// that no test runs as.
constexpr uid_t kOtherUser = 4242;

bool isRoot() { return ::geteuid() == 0; }

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A small file system of its own, mounted for the test and full to the last block.
class FullDisk {
public:
    explicit FullDisk(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder);
        mounted_ = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                              QStringLiteral("-o"), QStringLiteral("size=64k,mode=0700"),
                                                              QStringLiteral("tmpfs"), folder}) == 0;
        if (!mounted_)
            return;
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QByteArray block(4096, 'x');
            while (filler.write(block) > 0) {
            }
        }
    }
    ~FullDisk() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

struct stat statusOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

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
#endif

}  // namespace

Q_DECLARE_METATYPE(NotAFile)
Q_DECLARE_METATYPE(Output)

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
#ifdef Q_OS_WIN
        // Named pipes and devices do not stand in a Windows folder, and a symbolic link
        // needs a right a desktop user lacks.
        if (kind != NotAFile::Folder)
            QSKIP("a named pipe, a device or a symbolic link at a file's path is Linux's");
        QVERIFY(QDir().mkdir(out));
#else
        if (!make(kind, out, linked))
            QSKIP("this user cannot make one");
#endif

        const HeadlessOutcome outcome = writeReport(program, report, out);

        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.errors.endsWith(why + (report == QLatin1String("workers") ? "." : "")),
                 qPrintable(outcome.errors));
#ifdef Q_OS_WIN
        QVERIFY(QFileInfo(out).isDir());
#else
        QCOMPARE(statusOf(out).st_mode & S_IFMT, typeOf(kind));
#endif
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
#ifdef Q_OS_WIN
        QSKIP("file modes are Linux's: on Windows a file takes its folder's access list");
#else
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
#endif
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
        // A writer still at work holds its temporary file's lock (on Windows: holds the
        // file open, which keeps it from being removed).
#ifdef Q_OS_WIN
        QFile live(QDir(folder).filePath(kept.at(1)));
        QVERIFY(live.open(QIODevice::ReadOnly));
#else
        const int live = ::open(QFile::encodeName(QDir(folder).filePath(kept.at(1))).constData(), O_RDONLY);
        QVERIFY(live >= 0);
        QCOMPARE(::flock(live, LOCK_EX | LOCK_NB), 0);
#endif

        for (const QString& report : kReports) {
            const HeadlessOutcome outcome = writeReport(program, report, QDir(folder).filePath(fileOf(report)));
            QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        }
#ifdef Q_OS_WIN
        live.close();
#else
        ::close(live);
#endif

        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected = kept;
        for (const QString& report : kReports)
            expected.append(fileOf(report));
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A folder where another user can rename or replace files (others may write and no
    // sticky bit stops them, or another user owns it) is refused, naming the folder:
    // there a temporary file could be swapped for a link to a file of the user's.
    void refusesFolderOthersCanChange_data() {
        QTest::addColumn<Output>("output");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ofAnotherUser");
        for (const Output& output : kOutputs) {
            const QByteArray r = output.report.toUtf8();
            QTest::addRow("%s, everybody writes", r.constData()) << output << 0777 << false;
            QTest::addRow("%s, the group writes", r.constData()) << output << 0770 << false;
            QTest::addRow("%s, another user's folder", r.constData()) << output << 0755 << true;
        }
    }
    void refusesFolderOthersCanChange() {
#ifdef Q_OS_WIN
        QSKIP("folder modes and owners are Linux's: on Windows a folder is trusted to its access list");
#else
        QFETCH(Output, output);
        QFETCH(int, mode);
        QFETCH(bool, ofAnotherUser);
        if (ofAnotherUser && !isRoot())
            QSKIP("only root can give a folder to another user");
        ProgramFixture program;
        storeEconomistCode();
        const QString folder = program.dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(mode)), 0);
        if (ofAnotherUser)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
        const QString out = QDir(folder).filePath(output.fileName);

        const HeadlessOutcome outcome = writeReport(program, output.report, out);

        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.errors.contains(folder), qPrintable(outcome.errors));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
#endif
    }

    // A shared folder with the sticky bit (as /tmp) is written to; a file another user
    // planted there under the report's name is replaced, never written into, and the
    // report is the user's own with the user's permissions.
    void replacesPlantedFileInStickyFolder_data() {
        QTest::addColumn<Output>("output");
        for (const Output& output : kOutputs)
            QTest::newRow(output.report.toUtf8().constData()) << output;
    }
    void replacesPlantedFileInStickyFolder() {
#ifdef Q_OS_WIN
        QSKIP("sticky folders and files of another uid are Linux's");
#else
        QFETCH(Output, output);
        if (!isRoot())
            QSKIP("only root can plant a file of another user");
        ProgramFixture program;
        storeEconomistCode();
        const QString folder = program.dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        const QString out = QDir(folder).filePath(output.fileName);
        {
            QFile planted(out);
            QVERIFY(planted.open(QIODevice::WriteOnly));
            planted.write("planted");
        }
        QCOMPARE(::chown(QFile::encodeName(out).constData(), kOtherUser, kOtherUser), 0);
        QCOMPARE(::chmod(QFile::encodeName(out).constData(), 0666), 0);
        // The other user keeps the planted file open, to read what is written into it.
        const int theirs = ::open(QFile::encodeName(out).constData(), O_RDONLY);
        QVERIFY(theirs >= 0);

        const HeadlessOutcome outcome = writeReport(program, output.report, out);

        QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        const struct stat written = statusOf(out);
        QVERIFY(S_ISREG(written.st_mode));
        QCOMPARE(written.st_uid, ::geteuid());
        QCOMPARE(static_cast<int>(written.st_mode & 07777), static_cast<int>(newFileMode()));
        QVERIFY(QFileInfo(out).size() > 20);
        char seen[64] = {};
        QCOMPARE(::pread(theirs, seen, sizeof seen - 1, 0), ssize_t(7));
        QCOMPARE(QByteArray(seen), QByteArray("planted"));
        ::close(theirs);
        QCOMPARE(temporaryFilesIn(folder), QStringList());
#endif
    }

    // The temporary file swapped for a link to another file while it is written (what
    // another user could do in a folder others may write): the linked file is never
    // written, the link never takes the target's place, and the write is refused.
    void swappedTemporaryIsRefused_data() {
        QTest::addColumn<bool>("byName");
        QTest::newRow("writer opening its file by name (PDF, workbook)") << true;
        QTest::newRow("writer given the open file (CSV)") << false;
    }
    void swappedTemporaryIsRefused() {
#ifdef Q_OS_WIN
        QSKIP("the swap is a symbolic link in a folder of modes 0700, which are Linux's");
#else
        QFETCH(bool, byName);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        const QString secret = dir.filePath(QStringLiteral("private/secret"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(QFileInfo(secret).path()));
        QCOMPARE(::chmod(QFile::encodeName(QFileInfo(secret).path()).constData(), 0700), 0);
        {
            QFile file(secret);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the secret");
        }
        const QString out = QDir(folder).filePath(QStringLiteral("report.pdf"));
        auto swap = [&] {
            const QStringList temporaries = temporaryFilesIn(folder);
            QCOMPARE(temporaries.size(), 1);
            const QString temporary = QDir(folder).filePath(temporaries.first());
            QVERIFY(QFile::remove(temporary));
            QVERIFY(QFile::link(secret, temporary));
        };
        const QByteArray report("%PDF-1.4 the report");
        QString why;
        if (byName) {
            why = app::writeInPlace(out, [&](const QString& path) {
                swap();
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(report) != report.size())
                    return file.errorString();
                return QString();
            });
        } else {
            why = app::writeFileInPlace(out, [&](QFile& file) {
                swap();
                return file.write(report) == report.size() ? QString() : file.errorString();
            });
        }

        QVERIFY2(why.contains(QStringLiteral("подменен")), qPrintable(why));
        QCOMPARE(contentOf(secret), QByteArray("the secret"));
        QCOMPARE(statusOf(out).st_mode, mode_t(0));
#endif
    }

    // A full disk is said as such, with the file's name, for every kind of file; no
    // part of a file is left behind.
    void fullDiskSaysSo_data() { replacesPlantedFileInStickyFolder_data(); }
    void fullDiskSaysSo() {
#ifdef Q_OS_WIN
        QSKIP("the full disk is a small tmpfs that root mounts, which Windows has not");
#else
        QFETCH(Output, output);
        if (!isRoot())
            QSKIP("only root can mount a small disk for the test");
        ProgramFixture program;
        storeEconomistCode();
        const QString folder = program.dir.filePath(QStringLiteral("full"));
        FullDisk disk(folder);
        QVERIFY2(disk.mounted(), "no small file system could be mounted");
        const QString out = QDir(folder).filePath(output.fileName);

        const HeadlessOutcome outcome = writeReport(program, output.report, out);

        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.errors.contains(QStringLiteral("на диске нет свободного места")) && outcome.errors.contains(out),
                 qPrintable(outcome.errors));
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(temporaryFilesIn(folder), QStringList());
#endif
    }
};

QTEST_MAIN(OutputFilesTest)
#include "tst_output_files.moc"
