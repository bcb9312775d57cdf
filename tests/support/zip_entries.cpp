/*
 * Reads the archive into memory and unpacks the one entry asked for. zipEntry goes from the end
 * record to the central directory, from the matching name there to the local header, and from that
 * to the data, checking the signature of each record on the way. The content is returned only once
 * its length and CRC-32 agree with the directory; each failure sets `why` and returns empty.
 */
#include "zip_entries.h"

#include <QFile>

#include <zlib.h>

namespace testing {

namespace {

// Zip numbers are little-endian, so the bytes are taken from the last to the first: 50 4b 03 04
// gives 0x04034b50. The caller makes sure that the bytes lie within the data.
quint32 little(const QByteArray& data, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(data.at(at + i));
    return value;
}

QByteArray inflated(const QByteArray& compressed, quint32 size, bool* ok) {
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    z_stream stream{};
    *ok = false;
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)   // raw deflate, as zip stores it
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The buffer has the full unpacked size, so one call must finish the stream. Data that is cut
    // short, or longer than stated, fails the check below.
    const int status = inflate(&stream, Z_FINISH);
    *ok = status == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return out;
}

}  // namespace

QByteArray zipEntry(const QString& archive, const QString& name, QString* why) {
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return {};
    }
    const QByteArray zip = file.readAll();
    // The end of the central directory: its record is the last 22 bytes but a comment.
    qsizetype end = zip.size() - 22;
    // A comment may follow the record, so the search for its signature moves back from the last
    // possible place.
    while (end >= 0 && little(zip, end, 4) != 0x06054b50)
        --end;
    if (end < 0) {
        *why = QStringLiteral("not a zip archive");
        return {};
    }
    const quint32 count = little(zip, end + 10, 2);
    qsizetype at = little(zip, end + 16, 4);
    for (quint32 i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || little(zip, at, 4) != 0x02014b50) {
            *why = QStringLiteral("a broken central directory");
            return {};
        }
        const quint32 method = little(zip, at + 10, 2), crc = little(zip, at + 16, 4);
        // The sizes come from the directory, since a local header may hold zeros when the archive
        // was written as a stream.
        const quint32 packed = little(zip, at + 20, 4), size = little(zip, at + 24, 4);
        const quint32 nameLength = little(zip, at + 28, 2);
        // Name, extra field and comment follow the 46 fixed bytes and vary in length; together
        // they lead to the next record.
        const qsizetype skip = nameLength + little(zip, at + 30, 2) + little(zip, at + 32, 2);
        const qsizetype local = little(zip, at + 42, 4);
        if (zip.mid(at + 46, nameLength) != name.toUtf8()) {
            at += 46 + skip;
            continue;
        }
        if (local + 30 > zip.size() || little(zip, local, 4) != 0x04034b50) {
            *why = QStringLiteral("a broken local header of %1").arg(name);
            return {};
        }
        // The local header has its own name and extra lengths, and its extra field may differ from
        // the directory's.
        const qsizetype data = local + 30 + little(zip, local + 26, 2) + little(zip, local + 28, 2);
        const QByteArray stored = zip.mid(data, packed);
        // mid() returns fewer bytes when the archive ends early.
        bool ok = stored.size() == qsizetype(packed);
        QByteArray content;
        if (ok && method == 0)
            content = stored;
        else if (ok && method == 8)
            content = inflated(stored, size, &ok);
        else
            ok = false;
        if (!ok || crc32(0, reinterpret_cast<const Bytef*>(content.constData()), static_cast<uInt>(content.size())) != crc) {
            *why = QStringLiteral("%1 does not unpack").arg(name);
            return {};
        }
        return content;
    }
    *why = QStringLiteral("no %1 in the archive").arg(name);
    return {};
}

}  // namespace testing
