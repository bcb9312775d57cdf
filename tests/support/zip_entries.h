#pragma once

#include <QByteArray>
#include <QString>

namespace testing {

// One file of a zip archive (an .xlsx workbook), unpacked in this process with zlib:
// found through the archive's central directory, stored or deflated, its CRC-32
// checked. Empty with `why` set when the archive or the entry cannot be read.
// The tests read workbooks so on every platform: the Windows build's tests run under
// Wine, where a Windows program cannot wait for a Linux one such as unzip.
QByteArray zipEntry(const QString& archive, const QString& name, QString* why);

}  // namespace testing
