#pragma once

#include "program_fixture.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace testing {

// Stores the access codes of these roles ("economist" → its code) in the settings, as
// `--set-code` would. A hash is slow to make on purpose, so each code is hashed once
// per test program.
void storeCodes(const QList<QPair<QString, QString>>& codesOfRoles);

// What the report command ended with: its exit status and what it wrote to standard
// error, trimmed.
struct HeadlessOutcome {
    int status;
    QString errors;
};

// The report command as the program runs it, in this process, on the fixture's
// database and the test command's server, with the access code given.
HeadlessOutcome runHeadless(ProgramFixture& program, const QString& code, const QStringList& options);

// A PDF's text as `pdftotext -layout` lays it out.
QString pdfText(const QString& path);
// The title a PDF's metadata gives, as `pdfinfo` reads it.
QString pdfTitle(const QString& path);

}  // namespace testing
