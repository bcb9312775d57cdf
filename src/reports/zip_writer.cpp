#include "reports/zip_writer.h"

#include "reports/report_engine/wait_until.h"

#include <QIODevice>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <zlib.h>

namespace excel {

namespace {

// The most text a deflate looks back into: what a block is primed with.
constexpr std::size_t kWindow = 32 * 1024;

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

// Deflates `text` as the continuation of a stream that has seen `dictionary` just
// before it: to its end (`last`) or to a byte boundary, so that what follows can be
// put after it. Each thread keeps a deflater of its own, set back for every block.
bool deflateBlock(std::string_view text, std::string_view dictionary, int level, bool last, QByteArray& out) {
    struct Deflater {
        z_stream stream{};
        int level = -1;
        ~Deflater() {
            if (level >= 0)
                deflateEnd(&stream);
        }
    };
    thread_local Deflater deflater;
    z_stream& stream = deflater.stream;
    if (deflater.level != level) {
        if (deflater.level >= 0)
            deflateEnd(&stream);
        deflater.level = -1;
        stream = z_stream{};
        if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        deflater.level = level;
    } else if (deflateReset(&stream) != Z_OK) {
        return false;
    }
    if (!dictionary.empty()
        && deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                                static_cast<uInt>(dictionary.size()))
            != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    // Room for the worst case and the flush's marks, so one call mostly does it all.
    out.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(text.size())) + 64));
    std::size_t produced = 0;
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        if (produced == static_cast<std::size_t>(out.size()))
            out.resize(out.size() * 2);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(static_cast<std::size_t>(out.size()) - produced);
        const int status = deflate(&stream, flush);
        produced = static_cast<std::size_t>(out.size()) - stream.avail_out;
        if (status == Z_STREAM_ERROR)
            return false;
        if (last ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0)
            break;
    }
    out.resize(static_cast<qsizetype>(produced));
    return true;
}

}  // namespace

// A block of an entry's text, deflated on a thread of the pool.
struct ZipWriter::Block : QRunnable {
    std::string text;
    std::string dictionary;
    int level = 1;
    QByteArray output;
    std::uint32_t crc = 0;
    bool failed = false;

    void run() override {
        crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
        failed = !deflateBlock(text, dictionary, level, false, output);
        const std::lock_guard lock(mutex_);
        done_ = true;
        finished_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        report::waitUntil(finished_, lock, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
};

ZipWriter::ZipWriter(QIODevice& out, int level) : out_(out), level_(level) {
    // A block per thread and one more being gathered: enough to keep the threads busy,
    // few enough to hold little.
    maxInFlight_ = std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, 8);
    text_.reserve(kBlock + kBlock / 2);
}

ZipWriter::~ZipWriter() {
    // A writer given up half-way (a failure) still waits for the blocks it handed out.
    for (const auto& block : inFlight_)
        if (!QThreadPool::globalInstance()->tryTake(block.get()))
            block->wait();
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
    text_.clear();
    dictionary_.clear();
}

void ZipWriter::collectOldest() {
    const std::shared_ptr<Block> block = inFlight_.front();
    inFlight_.pop_front();
    // A block no thread has taken yet is deflated here rather than waited for.
    if (QThreadPool::globalInstance()->tryTake(block.get()))
        block->run();
    block->wait();
    if (block->failed)
        fail(QStringLiteral("ошибка сжатия книги"));
    Entry& entry = entries_.back();
    entry.crc = static_cast<std::uint32_t>(crc32_combine(entry.crc, block->crc, static_cast<z_off_t>(block->text.size())));
    compressed_.append(block->output);
}

void ZipWriter::dispatchBlock() {
    auto block = std::make_shared<Block>();
    block->setAutoDelete(false);
    block->level = level_;
    block->text.swap(text_);
    block->dictionary.swap(dictionary_);
    dictionary_.assign(block->text, block->text.size() - std::min(block->text.size(), kWindow), std::string::npos);
    text_.reserve(kBlock + kBlock / 2);
    while (static_cast<int>(inFlight_.size()) >= maxInFlight_)
        collectOldest();
    inFlight_.push_back(block);
    QThreadPool::globalInstance()->start(block.get());
}

void ZipWriter::write(std::string_view data) {
    entries_.back().size += data.size();
    text_ += data;
    if (text_.size() >= kBlock)
        dispatchBlock();
}

void ZipWriter::end() {
    // The entry's last text is deflated here while the blocks before it finish.
    Entry& entry = entries_.back();
    QByteArray tail;
    const bool deflated = deflateBlock(text_, dictionary_, level_, true, tail);
    const auto tailCrc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(text_.data()), static_cast<uInt>(text_.size())));
    while (!inFlight_.empty())
        collectOldest();
    if (!deflated)
        fail(QStringLiteral("ошибка сжатия книги"));
    entry.crc = static_cast<std::uint32_t>(crc32_combine(entry.crc, tailCrc, static_cast<z_off_t>(text_.size())));
    compressed_.append(tail);
    text_.clear();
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
