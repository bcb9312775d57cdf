#include "reports/zip_writer.h"

#include <QIODevice>

namespace excel {

namespace {

constexpr std::uint64_t kZip32Limit = 0xFFFFFFFFu;
// 1980-01-01 00:00 in the zip's DOS date and time, as a spreadsheet's own files
// commonly carry: the package's dates are in its properties, not here.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

void le16(QByteArray& to, std::uint32_t value) {
    to.append(static_cast<char>(value & 0xFF));
    to.append(static_cast<char>((value >> 8) & 0xFF));
}

void le32(QByteArray& to, std::uint64_t value) {
    le16(to, static_cast<std::uint32_t>(value & 0xFFFF));
    le16(to, static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
}

// The fields a file's local header and its central directory record share, from
// "version needed" to the extra field's length: deflated, no flags, no extra field.
void appendEntryFields(QByteArray& to, std::uint32_t crc, std::uint64_t compressedSize, std::uint64_t size,
                       qsizetype nameLength) {
    le16(to, 20);  // version needed: deflate
    le16(to, 0);   // flags
    le16(to, 8);   // method: deflate
    le16(to, kDosTime);
    le16(to, kDosDate);
    le32(to, crc);
    le32(to, compressedSize);
    le32(to, size);
    le16(to, static_cast<std::uint32_t>(nameLength));
    le16(to, 0);  // no extra field
}

}  // namespace

ZipWriter::ZipWriter(QIODevice& out, int level) : out_(out) {
    streamReady_ = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    if (!streamReady_)
        fail(QStringLiteral("не удалось начать сжатие книги"));
}

ZipWriter::~ZipWriter() {
    if (streamReady_)
        deflateEnd(&stream_);
}

void ZipWriter::fail(const QString& why) {
    if (error_.isEmpty())
        error_ = why;
}

void ZipWriter::put(const char* data, qint64 size) {
    if (!error_.isEmpty())
        return;
    if (out_.write(data, size) != size)
        fail(out_.errorString());
    written_ += static_cast<std::uint64_t>(size);
}

void ZipWriter::begin(const QByteArray& name) {
    Entry entry;
    entry.name = name;
    entry.crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    entry.offset = written_;
    entries_.push_back(entry);
    compressed_.clear();
    if (streamReady_)
        deflateReset(&stream_);
}

void ZipWriter::deflateInput(const char* data, std::size_t size, int flush) {
    if (!streamReady_ || !error_.isEmpty())
        return;
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(size);
    char buffer[1 << 16];
    int status = Z_OK;
    do {
        stream_.next_out = reinterpret_cast<Bytef*>(buffer);
        stream_.avail_out = sizeof buffer;
        status = deflate(&stream_, flush);
        if (status == Z_STREAM_ERROR) {
            fail(QStringLiteral("ошибка сжатия книги"));
            return;
        }
        compressed_.append(buffer, static_cast<qsizetype>(sizeof buffer - stream_.avail_out));
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

void ZipWriter::write(std::string_view data) {
    Entry& entry = entries_.back();
    // zlib takes at most 4 GB at a time; the entries are written in far smaller pieces.
    entry.crc = static_cast<std::uint32_t>(
        crc32(entry.crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    entry.size += data.size();
    deflateInput(data.data(), data.size(), Z_NO_FLUSH);
}

void ZipWriter::end() {
    deflateInput(nullptr, 0, Z_FINISH);
    Entry& entry = entries_.back();
    entry.compressedSize = static_cast<std::uint64_t>(compressed_.size());
    if (entry.size >= kZip32Limit || entry.compressedSize >= kZip32Limit || entry.offset >= kZip32Limit) {
        fail(QStringLiteral("книга слишком велика для файла Excel"));
        return;
    }
    QByteArray header;
    le32(header, 0x04034b50);
    appendEntryFields(header, entry.crc, entry.compressedSize, entry.size, entry.name.size());
    header.append(entry.name);
    put(header.constData(), header.size());
    put(compressed_.constData(), compressed_.size());
    compressed_.clear();
}

QString ZipWriter::finish() {
    const std::uint64_t directoryStart = written_;
    QByteArray directory;
    for (const Entry& entry : entries_) {
        le32(directory, 0x02014b50);
        le16(directory, 20);  // made by: MS-DOS, zip 2.0
        appendEntryFields(directory, entry.crc, entry.compressedSize, entry.size, entry.name.size());
        le16(directory, 0);  // comment
        le16(directory, 0);  // disk
        le16(directory, 0);  // internal attributes
        le32(directory, 0);  // external attributes
        le32(directory, entry.offset);
        directory.append(entry.name);
    }
    const auto directorySize = static_cast<std::uint64_t>(directory.size());
    if (directoryStart + directorySize >= kZip32Limit || entries_.size() >= 0xFFFF)
        fail(QStringLiteral("книга слишком велика для файла Excel"));
    le32(directory, 0x06054b50);
    le16(directory, 0);  // this disk
    le16(directory, 0);  // the directory's disk
    le16(directory, static_cast<std::uint32_t>(entries_.size()));
    le16(directory, static_cast<std::uint32_t>(entries_.size()));
    le32(directory, directorySize);
    le32(directory, directoryStart);
    le16(directory, 0);  // no comment
    put(directory.constData(), directory.size());
    return error_;
}

}  // namespace excel
