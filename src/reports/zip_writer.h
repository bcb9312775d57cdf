#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

#include <zlib.h>

class QIODevice;

// A zip archive written front to back into a device, as an .xlsx package needs it:
// each entry deflated (raw deflate, as zip's method 8), its local header written
// with its sizes and checksum once the entry is complete, the central directory at
// the end. An entry is compressed into memory while it is written, so only the
// compressed entry is held, never its text. No zip64: an archive or entry of 4 GB or
// more is refused.
namespace excel {

class ZipWriter {
public:
    // `level` is zlib's compression level (1 the fastest).
    ZipWriter(QIODevice& out, int level);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts an entry; the one before must have been ended.
    void begin(const QByteArray& name);
    // Adds to the entry's content.
    void write(std::string_view data);
    // Ends the entry and writes it out.
    void end();
    // Writes the central directory. Returns why the archive is not whole, or empty.
    QString finish();

    // Why writing failed; empty while it has not.
    const QString& error() const { return error_; }

private:
    struct Entry {
        QByteArray name;
        std::uint32_t crc = 0;
        std::uint64_t compressedSize = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
    };
    void deflateInput(const char* data, std::size_t size, int flush);
    void put(const char* data, qint64 size);
    void fail(const QString& why);

    QIODevice& out_;
    z_stream stream_{};
    bool streamReady_ = false;
    std::vector<Entry> entries_;
    QByteArray compressed_;  // the current entry's deflated bytes
    std::uint64_t written_ = 0;
    QString error_;
};

}  // namespace excel
