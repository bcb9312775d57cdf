// A desktop with no font installed at all: the report command cannot draw a report's
// text, so it says the file was not written and writes none, instead of failing
// half-way through the file. Linux only: the fonts are withheld through fontconfig,
// which this test points at an empty configuration before the application starts.
#include "headless_run.h"
#include "program_fixture.h"
#include "report_floor.h"
#include "app/headless_report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kEconomist = QStringLiteral("abcdef");

}  // namespace

class TestPdfWithoutFonts : public QObject {
    Q_OBJECT
private slots:
    void reportIsNotWritten_data() {
        QTest::addColumn<QString>("report");
        for (const char* report : {"workers", "products", "detailed-workers", "detailed-products"})
            QTest::newRow(report) << report;
    }
    void reportIsNotWritten() {
        QFETCH(QString, report);
        testing::ProgramFixture program;
        report_floor::arrange(program.db);
        testing::storeCodes({{"economist", kEconomist}});
        const QString out = program.dir.filePath(report + ".pdf");
        QTest::ignoreMessage(QtWarningMsg, "PDF: no font is installed that the report's text could be written in");
        const testing::HeadlessOutcome outcome = testing::runHeadless(
            program, kEconomist, {"--report=" + report, "--out=" + out, "--from=2023-03-01", "--to=2023-04-01"});
        QCOMPARE(outcome.status, int(app::ReportFailed));
        QVERIFY2(outcome.errors.endsWith(QStringLiteral("Не удалось записать отчет в файл %1: файл не записан.").arg(out)),
                 qPrintable(outcome.errors));
        QVERIFY(!QFile::exists(out));
        QCOMPARE(QDir(program.dir.path()).entryList({"*.pdf*", ".*.pdf*"}, QDir::Files | QDir::Hidden), QStringList());
    }
};

int main(int argc, char** argv) {
    // Fontconfig reads its configuration once, when the application first asks for
    // fonts: an empty one gives none.
    QTemporaryDir config;
    if (!config.isValid())
        return 2;
    const QString file = config.filePath(QStringLiteral("fonts.conf"));
    QFile conf(file);
    if (!conf.open(QIODevice::WriteOnly) ||
        conf.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>" +
                   config.filePath(QStringLiteral("cache")).toUtf8() + "</cachedir></fontconfig>\n") < 0)
        return 2;
    conf.close();
    qputenv("FONTCONFIG_FILE", file.toLocal8Bit());
    QApplication app(argc, argv);
    TestPdfWithoutFonts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pdf_without_fonts.moc"
