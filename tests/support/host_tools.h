#pragma once

#include <QtTest>

// Some cases read what they check with the Linux host's own programs (psql,
// pdftotext, pdfinfo). The Windows build's tests run under Wine, where a Windows
// program can start a host program but gets no process handle that ever signals its
// end (seen with Wine 8.0: QProcess::waitForFinished never returns true), and a
// Windows desktop has none of these programs: there such a case is skipped, at the
// point where it would need the tool, and the Linux suite runs it whole.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_HOST_TOOL(tool) \
    QSKIP(tool " is a program of the Linux host: under Wine a Windows test cannot wait for it to end")
#else
#define SKIP_WITHOUT_HOST_TOOL(tool) \
    do {                             \
    } while (false)
#endif
