#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// A zip archive written front to back into a device, as an .xlsx package needs it:
// each entry deflated (raw deflate, as zip's method 8), its local header written
// with its sizes and checksum once the entry is complete, the central directory at
// the end. An entry is compressed into memory while it is written, so only the
// compressed entry is held, never its text. No zip64: an archive or entry of 4 GB or
// more is refused.
//
// An entry of more than one block (kBlock) of text is deflated on the processors a
// desktop has: each block on a thread of the application's pool, primed with the 32 KB
// of text before it (as one deflate would see them) and ended on a byte boundary, so
// the blocks' outputs put one after the other are one deflate stream of the whole
// entry; its checksum is combined from theirs. A few blocks are in flight at a time
// while the writer goes on producing text; a shorter entry is deflated where it is
// written.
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

    // The text an entry gathers before a block of it goes to a thread.
    static constexpr std::size_t kBlock = 64 * 1024;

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
    struct Block;
    // Hands the gathered text to a thread as a block that is not the entry's last.
    void dispatchBlock();
    // Takes the oldest block in flight once it is deflated.
    void collectOldest();
    void put(const char* data, qint64 size);
    void fail(const QString& why);

    QIODevice& out_;
    const int level_;
    std::vector<Entry> entries_;
    std::string text_;          // the current entry's text not yet handed to a block
    std::string dictionary_;    // the last 32 KB of text handed to blocks before it
    std::deque<std::shared_ptr<Block>> inFlight_;
    int maxInFlight_ = 1;
    QByteArray compressed_;     // the current entry's deflated bytes, in order
    std::uint64_t written_ = 0;
    QString error_;
};

}  // namespace excel
