/*
 * Times psql as a whole process on a script file prepared beforehand. The constructor writes the
 * statements to a numbered file in a temporary folder shared by the scripts, and run() starts a
 * new psql on that file, so building the script stays out of the repeated work. Parameters must
 * already be in the text, put there by withLiterals(). A file that cannot be opened or a psql that
 * fails ends the benchmark program.
 */
#include "psql_client.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

// The value's type picks the form: an int 5 becomes 5, a date becomes '2024-03-01'::date, and a
// null of whatever type becomes null.
QString literal(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::QDate:
        return u'\'' + value.toDate().toString(Qt::ISODate) + QStringLiteral("'::date");
    case QMetaType::QDateTime:
        return u'\'' + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral("'::timestamp");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    default: {
        QString text = value.toString();
        text.replace(u'\'', QStringLiteral("''"));
        return u'\'' + text + u'\'';
    }
    }
}

// Created on first use and removed with its scripts when the process exits, std::exit included.
QTemporaryDir& scriptFolder() {
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("piecework-bench-psql-XXXXXX")));
    return folder;
}

}  // namespace

// Matches are sought in the original statement only, so a colon inside a value already written in
// is not taken for a parameter. With data = 5, "x = :data::integer" becomes "x = 5::integer".
QString withLiterals(const QString& statement, const SqlParams& params) {
    static const QRegularExpression parameter(QStringLiteral("(?<![:\\w]):(\\w+)"));
    QString result;
    qsizetype from = 0;
    for (auto it = parameter.globalMatch(statement); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(1);
        const auto found = std::find_if(params.begin(), params.end(), [&](const auto& p) {
            return p.first == name || p.first == u':' + name;
        });
        if (found == params.end())
            continue;
        result += QStringView(statement).mid(from, match.capturedStart() - from);
        result += literal(found->second);
        from = match.capturedEnd();
    }
    result += QStringView(statement).mid(from);
    return result;
}

PsqlScript::PsqlScript(const QString& database, const QStringList& statements) : database_(database) {
    static int count = 0;
    // The counter gives each script its own file name; copies of a PsqlScript share one file.
    file_ = scriptFolder().filePath(QStringLiteral("script-%1.sql").arg(++count));
    QFile out(file_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "bench: cannot write %s\n", qPrintable(file_));
        std::exit(1);
    }
    for (QString statement : statements) {
        // Trimmed first, so that a semicolon followed by a line break is still found at the end
        // and not added twice.
        statement = statement.trimmed();
        // psql meta-commands (\gset) end a statement themselves.
        if (!statement.endsWith(u';') && !statement.contains(QLatin1String("\\g")))
            statement += u';';
        out.write(statement.toUtf8() + '\n');
    }
}

void PsqlScript::run() const {
    QProcess psql;
    psql.setProgram(QStringLiteral("psql"));
    // -X skips the user's psqlrc. ON_ERROR_STOP makes psql stop with a non-zero exit code at a
    // failing statement; without it the script would run on and end with 0. No server or user is
    // passed, so psql takes them from its environment or defaults.
    psql.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                       QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), database_,
                       QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-f"), file_});
    psql.setStandardOutputFile(QProcess::nullDevice());
    psql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    psql.start();
    // The wait is at most 600000 ms, ten minutes, and also fails when psql could not be started.
    if (!psql.waitForFinished(600000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        std::fprintf(stderr, "bench: psql failed on %s\n", qPrintable(file_));
        std::exit(1);
    }
}

}  // namespace bench
