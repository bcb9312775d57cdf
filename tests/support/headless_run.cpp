/*
 * Runs the report command inside the test process and reads PDFs back through external programs.
 * Codes must be stored before a run that relies on them, because runHeadless passes on only the
 * code it is given. The PDF readers warn when their tool fails and still return what could be
 * read.
 */
#include "headless_run.h"

#include "app/access_codes.h"
#include "app/headless_report.h"
#include "core/settings.h"
#include "rules/command_line.h"

#include <QHash>
#include <QProcess>
#include <QTextStream>

namespace testing {

void storeCodes(const QList<QPair<QString, QString>>& codesOfRoles) {
    static QHash<QString, QString> hashOf;
    for (const auto& [role, code] : codesOfRoles) {
        // The cache is keyed by code, so roles sharing a code also share one stored hash.
        if (!hashOf.contains(code))
            hashOf.insert(code, app::codes::hash(code));
        app::settings::store().setValue("codes/" + role, hashOf.value(code));
    }
    app::settings::store().sync();
}

HeadlessOutcome runHeadless(ProgramFixture& program, const QString& code, const QStringList& options) {
    QStringList arguments = options;
    arguments << program.db.name() << serverHost();
    QString errors;
    QTextStream stream(&errors);
    const int status = app::headlessReport(app::parseCommandLine(arguments), code, stream);
    // QTextStream buffers its output; unflushed text would be absent from `errors`.
    stream.flush();
    return {status, errors.trimmed()};
}

QString pdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
        qWarning("pdftotext failed on %s", qPrintable(path));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QString pdfTitle(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    if (!pdfinfo.waitForFinished() || pdfinfo.exitCode() != 0)
        qWarning("pdfinfo failed on %s", qPrintable(path));
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return {};
}

}  // namespace testing
