#pragma once

#include <QtTest>

// Some checks run the machine's own command-line tools: psql, and poppler's PDF tools
// to read a written PDF back. The Windows build's tests run under Wine, which starts a
// Linux program from a Windows one without a process handle (observed with Wine 8.0:
// CreateProcess succeeds, the handle it gives is null, so there is nothing to wait on
// and no exit status), and no Windows build of those tools is at hand: such a check is
// skipped there. What the Windows client writes is read back from outside by
// scripts/windows --test (the printed reports, word for word beside the Linux client's).
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_LINUX_TOOLS(tools) \
    QSKIP(tools " run here as Linux programs, which a Windows program under Wine cannot wait for")
#else
#define SKIP_WITHOUT_LINUX_TOOLS(tools) \
    do {                                \
    } while (false)
#endif
