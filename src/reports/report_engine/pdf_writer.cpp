#include "reports/report_engine/pdf_writer.h"

#include "reports/report_engine/pdf_fonts.h"
#include "reports/report_engine/report_painter.h"
#include "reports/report_engine/shaped_texts.h"
#include "reports/report_engine/wait_until.h"

#include <QDateTime>
#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QThread>
#include <QThreadPool>

#include <zlib.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <optional>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace report {

namespace {

std::atomic<int> gThreads{0};

// A text that was shaped with no font: the system has none at all. Such a page cannot
// be written, so neither is the file.
struct NoFont {};

// Page content is written in device dots of the layout's resolution, y downwards,
// as the painter draws: one matrix at the start of each page turns that into points.
constexpr double kDotsPerMm = kLayoutDpi / 25.4;
constexpr double kPointsPerDot = 72.0 / kLayoutDpi;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr int kWorkerTexts = 4000;
// Pages held laid out or written ahead of the file, per thread.
constexpr int kPagesAheadPerThread = 4;

// The value rounded to three decimals as printf's "%.3f" gives it (std::to_chars
// rounds the same, without printf's locale and parsing: this runs for every
// coordinate of every page), trailing zeros cut.
void appendNumber(QByteArray& out, double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    int n = error == std::errc() ? static_cast<int>(end - text) : std::snprintf(text, sizeof text, "%.3f", value);
    while (n > 0 && text[n - 1] == '0')
        --n;
    if (n > 0 && text[n - 1] == '.')
        --n;
    if (n == 2 && text[0] == '-' && text[1] == '0')
        n = 1, text[0] = '0';
    out.append(text, n);
}

QByteArray number(double value) {
    QByteArray out;
    appendNumber(out, value);
    return out;
}

QByteArray deflated(const QByteArray& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    // Level 6: a fifth smaller than the fastest level for twice its time, which the
    // threads share out.
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), 6)
        != Z_OK)
        return {};
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Text for the document's information: UTF-16 with its byte order mark, in hex.
QByteArray textString(const QString& text) {
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out.append(QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper());
    out.append('>');
    return out;
}

const char kHex[] = "0123456789ABCDEF";

// One page's content: its drawing operators, compressed, and the faces it names.
struct EncodedPage {
    QByteArray content;
    std::vector<int> faces;
    std::exception_ptr failure;   // what laying out the page threw, thrown again by the writer
};

// Turns laid-out pages into page content. One per thread: it keeps that thread's
// shapes and the glyphs it has seen.
class PageEncoder {
public:
    PageEncoder(pdf::Faces& faces, double pageHeightMm) : faces_(faces), pageHeightMm_(pageHeightMm) {}

    ShapedTexts& shapes() { return shapes_; }
    std::map<int, pdf::FaceUse>& uses() { return uses_; }

    // Lets go of the thread's shapes and raw fonts, on the thread that made them and
    // while the others still work: freed together at the end they held up the file.
    // What the pages drew stays for the fonts' subsets.
    void release() {
        shapes_ = ShapedTexts(layoutDevice(), kWorkerTexts);
        seenFonts_ = {};
        seenGlyphs_ = {};
        out_ = {};
    }

    EncodedPage encode(const PlacedPage& page) {
        out_.clear();
        pageFaces_.clear();
        stroke_ = fill_ = QColor();
        lineWidth_ = -1;
        dotted_ = false;
        out_ += number(kPointsPerDot) + " 0 0 " + number(-kPointsPerDot) + " 0 "
                + number(pageHeightMm_ * kPointsPerMm) + " cm 0 J\n";
        for (const PlacedItem& item : page.items) {
            if (item.kind == PlacedItem::Kind::Line) {
                line(item.line.p1() * kDotsPerMm, item.line.p2() * kDotsPerMm, item.pen);
                continue;
            }
            const QRectF r(item.rect.x() * kDotsPerMm, item.rect.y() * kDotsPerMm, item.rect.width() * kDotsPerMm,
                           item.rect.height() * kDotsPerMm);
            if (item.background.isValid()) {
                setFill(item.background);
                rectangle(r);
                out_ += "f\n";
            }
            if (item.kind == PlacedItem::Kind::Text && !item.text.isEmpty())
                text(item, r);
            frame(r, item.frame);
        }
        EncodedPage encoded;
        encoded.content = deflated(out_);
        encoded.faces.assign(pageFaces_.begin(), pageFaces_.end());
        std::sort(encoded.faces.begin(), encoded.faces.end());
        return encoded;
    }

private:
    void setFill(const QColor& c) {
        if (c == fill_)
            return;
        fill_ = c;
        out_ += number(c.redF()) + ' ' + number(c.greenF()) + ' ' + number(c.blueF()) + " rg\n";
    }
    void setPen(const Pen& pen) {
        if (pen.color != stroke_) {
            stroke_ = pen.color;
            out_ += number(stroke_.redF()) + ' ' + number(stroke_.greenF()) + ' ' + number(stroke_.blueF()) + " RG\n";
        }
        // As the painter's pen: at least one dot wide, dotted as one on, two off.
        const double width = std::max(1.0, pen.width * kDotsPerMm);
        const bool dotted = pen.style == Pen::Dotted;
        if (width != lineWidth_ || dotted != dotted_) {
            lineWidth_ = width;
            dotted_ = dotted;
            out_ += number(width) + " w ";
            out_ += dotted ? "[" + number(width) + ' ' + number(2 * width) + "] 0 d\n" : QByteArray("[] 0 d\n");
        }
    }
    void rectangle(const QRectF& r) {
        appendNumber(out_, r.x());
        out_ += ' ';
        appendNumber(out_, r.y());
        out_ += ' ';
        appendNumber(out_, r.width());
        out_ += ' ';
        appendNumber(out_, r.height());
        out_ += " re ";
    }
    void line(const QPointF& a, const QPointF& b, const Pen& pen) {
        setPen(pen);
        appendNumber(out_, a.x());
        out_ += ' ';
        appendNumber(out_, a.y());
        out_ += " m ";
        appendNumber(out_, b.x());
        out_ += ' ';
        appendNumber(out_, b.y());
        out_ += " l S\n";
    }
    void frame(const QRectF& r, const Frame& frame) {
        if (!frame.edges)
            return;
        if (frame.edges & Qt::TopEdge)
            line(r.topLeft(), r.topRight(), frame.pen);
        if (frame.edges & Qt::BottomEdge)
            line(r.bottomLeft(), r.bottomRight(), frame.pen);
        if (frame.edges & Qt::LeftEdge)
            line(r.topLeft(), r.bottomLeft(), frame.pen);
        if (frame.edges & Qt::RightEdge)
            line(r.topRight(), r.bottomRight(), frame.pen);
    }

    // The face of a run's font; the run's text was shaped in `shapedIn`.
    const pdf::Face& faceOf(const QRawFont& font, const QFont& shapedIn) {
        for (const auto& [raw, face] : seenFonts_)
            if (raw == font)
                return *face;
        // Where no font is installed at all, texts are shaped in a stand-in that
        // names no family and has no tables: there is nothing to embed.
        if (QFontInfo(shapedIn).family().isEmpty())
            throw NoFont{};
        const pdf::Face& face = faces_.of(font);
        seenFonts_.emplace_back(font, &face);
        return face;
    }

    // The texts the glyphs of a run stand for, for the map back to the text: glyph
    // by character where shaping gave one glyph per character, else through the
    // font's own character map.
    void noteGlyphs(const pdf::Face& face, const QGlyphRun& run, const QString& text, bool oneRun) {
        const QList<quint32> glyphs = run.glyphIndexes();
        bool unseen = false;
        for (const quint32 g : glyphs)
            if (!seenGlyphs_.count((quint64(face.id) << 32) | g)) {
                unseen = true;
                break;
            }
        if (!unseen)
            return;
        pdf::FaceUse& use = uses_[face.id];
        if (oneRun && glyphs.size() == text.size()) {
            for (int i = 0; i < glyphs.size(); ++i)
                use.glyphs.emplace(glyphs[i], QString(text[i]));
        } else {
            const QList<quint32> mapped = run.rawFont().glyphIndexesForString(text);
            for (int i = 0; i < mapped.size() && i < text.size(); ++i)
                if (mapped[i] && glyphs.contains(mapped[i]))
                    use.glyphs.emplace(mapped[i], QString(text[i]));
            for (const quint32 g : glyphs)
                use.glyphs.emplace(g, QString());
        }
        for (const quint32 g : glyphs)
            seenGlyphs_.insert((quint64(face.id) << 32) | g);
    }

    void text(const PlacedItem& item, const QRectF& r) {
        const std::shared_ptr<const ShapedText> shape = item.shape ? item.shape : shapes_.shaped(item.font, item.text);
        const QPointF origin = textOrigin(item, *shape, kDotsPerMm);
        // The colour is set outside the clip's saved state, so that what this writer
        // knows of the current colour still holds after the state is restored.
        setFill(item.color);
        if (item.clipped) {
            out_ += "q ";
            rectangle(r);
            out_ += "W n\n";
        }
        for (const QGlyphRun& run : shape->runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            if (glyphs.isEmpty())
                continue;
            const QRawFont raw = run.rawFont();
            const pdf::Face& face = faceOf(raw, item.font);
            // The glyphs stand for the text as shaped, direction controls shown as marks.
            noteGlyphs(face, run, shape->shown, shape->runs.size() == 1);
            pageFaces_.insert(face.id);
            const double size = raw.pixelSize();
            out_ += "BT /F" + QByteArray::number(face.id) + ' ';
            appendNumber(out_, size);
            out_ += " Tf 1 0 0 -1 ";
            appendNumber(out_, origin.x() + positions[0].x());
            out_ += ' ';
            appendNumber(out_, origin.y() + positions[0].y());
            out_ += " Tm [<";
            // Each glyph where the shaping put it: where it lands apart from the
            // advance the font's width gives, the difference goes between the glyphs.
            for (int i = 0; i < glyphs.size(); ++i) {
                if (i > 0) {
                    const double expected =
                        positions[i - 1].x() + std::lround(face.advance(glyphs[i - 1]) * 1000.0 / face.unitsPerEm) * size / 1000.0;
                    const double shift = (positions[i].x() - expected) * 1000.0 / size;
                    if (std::abs(shift) >= 0.5) {
                        out_ += '>';
                        appendNumber(out_, std::round(-shift));
                        out_ += '<';
                    }
                }
                const quint32 g = glyphs[i];
                const char hex[4] = {kHex[(g >> 12) & 15], kHex[(g >> 8) & 15], kHex[(g >> 4) & 15], kHex[g & 15]};
                out_.append(hex, 4);
            }
            out_ += ">] TJ ET\n";
        }
        if (item.clipped)
            out_ += "Q\n";
    }

    pdf::Faces& faces_;
    const double pageHeightMm_;
    // Fewer texts kept than one thread's layout keeps: there is one cache per thread,
    // and the texts repeated from page to page (names, kinds, captions) stay anyway.
    ShapedTexts shapes_{layoutDevice(), kWorkerTexts};
    std::vector<std::pair<QRawFont, const pdf::Face*>> seenFonts_;
    std::unordered_set<quint64> seenGlyphs_;
    std::map<int, pdf::FaceUse> uses_;
    std::unordered_set<int> pageFaces_;
    QByteArray out_;
    QColor stroke_, fill_;
    double lineWidth_ = -1;
    bool dotted_ = false;
};

// The file as it is written: objects numbered ahead, their offsets noted for the
// cross-reference table.
class PdfFile {
public:
    explicit PdfFile(const QString& path) : file_(path) {}
    bool open() {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        return ok_;
    }
    void object(int number, const QByteArray& body) {
        noteOffset(number);
        write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
    }
    void stream(int number, const QByteArray& dictionary, const QByteArray& data) {
        noteOffset(number);
        write(QByteArray::number(number) + " 0 obj\n<<" + dictionary + " /Length " + QByteArray::number(data.size())
              + ">>\nstream\n");
        write(data);
        write("\nendstream\nendobj\n");
    }
    bool finish(int catalog, int info) {
        const qint64 xref = offset_;
        const int count = static_cast<int>(offsets_.size());
        QByteArray table = "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
        char entry[32];
        for (int i = 1; i < count; ++i) {
            std::snprintf(entry, sizeof entry, "%010lld %05d %c \n", static_cast<long long>(std::max<qint64>(0, offsets_[i])),
                          offsets_[i] >= 0 ? 0 : 65535, offsets_[i] >= 0 ? 'n' : 'f');
            table.append(entry);
        }
        table += "trailer\n<</Size " + QByteArray::number(count) + " /Root " + QByteArray::number(catalog)
                 + " 0 R /Info " + QByteArray::number(info) + " 0 R>>\nstartxref\n" + QByteArray::number(xref)
                 + "\n%%EOF\n";
        write(table);
        flush();
        file_.close();
        return ok_ && file_.error() == QFileDevice::NoError;
    }
    bool ok() const { return ok_; }

private:
    void noteOffset(int number) {
        if (static_cast<int>(offsets_.size()) <= number)
            offsets_.resize(number + 1, -1);
        offsets_[number] = offset_;
    }
    void write(const QByteArray& data) {
        buffer_.append(data);
        offset_ += data.size();
        if (buffer_.size() >= (1 << 20))
            flush();
    }
    void flush() {
        if (ok_ && !buffer_.isEmpty() && file_.write(buffer_) != buffer_.size())
            ok_ = false;
        buffer_.clear();
    }

    QFile file_;
    QByteArray buffer_;
    qint64 offset_ = 0;
    std::vector<qint64> offsets_{0};
    bool ok_ = true;
};

QByteArray toUnicodeMap(const pdf::FaceUse& use) {
    QByteArray map =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo <</Registry (Adobe) /Ordering "
        "(UCS) /Supplement 0>> def /CMapName /Adobe-Identity-UCS def /CMapType 2 def 1 begincodespacerange <0000> "
        "<FFFF> endcodespacerange\n";
    std::vector<std::pair<quint32, QString>> known;
    for (const auto& [glyph, text] : use.glyphs)
        if (!text.isEmpty() && glyph <= 0xFFFF)
            known.emplace_back(glyph, text);
    for (size_t start = 0; start < known.size(); start += 100) {
        const size_t end = std::min(known.size(), start + 100);
        map += QByteArray::number(int(end - start)) + " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            map += '<' + QByteArray::number(known[i].first + 0x10000, 16).mid(1).toUpper() + "> <";
            for (const QChar c : known[i].second)
                map += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    return map;
}

// The five objects of one face, from the number of its first on: the font, its glyphs'
// font, the descriptor, the embedded file and the map back to the text. Made apart
// from the file, so that the faces of a document are subset and compressed at once.
struct FaceObjects {
    int first = 0;
    QByteArray font, glyphFont, descriptor;
    QByteArray fontFileLength;   // empty: not embedded
    QByteArray fontFile, toUnicode;   // deflated
};

FaceObjects objectsOfFace(int first, const pdf::Face& face, const pdf::FaceUse& use) {
    const QByteArray fontFile = pdf::embeddedFontFile(face, use);
    const QByteArray name =
        (fontFile.isEmpty() ? QString() : pdf::subsetTag(use) + u'+').toLatin1() + face.postScriptName.toLatin1();
    auto scaled = [&face](int units) { return QByteArray::number(std::lround(units * 1000.0 / face.unitsPerEm)); };
    const QByteArray ref = " 0 R";
    FaceObjects objects;
    objects.first = first;
    objects.font = "<</Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts ["
                   + QByteArray::number(first + 1) + ref + "] /ToUnicode " + QByteArray::number(first + 4) + ref + ">>";
    QByteArray widths = "[";
    for (const auto& [glyph, text] : use.glyphs)
        widths += QByteArray::number(glyph) + " [" + scaled(face.advance(glyph)) + "] ";
    widths += ']';
    objects.glyphFont = "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                        + " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> /FontDescriptor "
                        + QByteArray::number(first + 2) + ref + " /CIDToGIDMap /Identity /DW 1000 /W " + widths + ">>";
    QByteArray descriptor = "<</Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [" + scaled(face.xMin)
                            + ' ' + scaled(face.yMin) + ' ' + scaled(face.xMax) + ' ' + scaled(face.yMax)
                            + "] /ItalicAngle 0 /Ascent " + scaled(face.ascent) + " /Descent " + scaled(face.descent)
                            + " /CapHeight " + scaled(face.ascent) + " /StemV 80";
    if (!fontFile.isEmpty())
        descriptor += " /FontFile2 " + QByteArray::number(first + 3) + ref;
    objects.descriptor = descriptor + ">>";
    if (!fontFile.isEmpty()) {
        objects.fontFileLength = QByteArray::number(fontFile.size());
        objects.fontFile = deflated(fontFile);
    }
    objects.toUnicode = deflated(toUnicodeMap(use));
    return objects;
}

void writeFace(PdfFile& file, const FaceObjects& objects) {
    const int first = objects.first;
    file.object(first, objects.font);
    file.object(first + 1, objects.glyphFont);
    file.object(first + 2, objects.descriptor);
    if (objects.fontFileLength.isEmpty())
        file.object(first + 3, "null");
    else
        file.stream(first + 3, "/Length1 " + objects.fontFileLength + " /Filter /FlateDecode", objects.fontFile);
    file.stream(first + 4, "/Filter /FlateDecode", objects.toUnicode);
}

// The objects of every face the pages used, each face on a thread of its own.
std::vector<FaceObjects> allFaceObjects(const pdf::Faces& faces, const std::map<int, int>& firstObjects,
                                        const std::map<int, pdf::FaceUse>& uses) {
    static const pdf::FaceUse nothingDrawn;
    std::vector<std::pair<int, const pdf::Face*>> used;
    for (const pdf::Face* face : faces.all())
        if (const auto object = firstObjects.find(face->id); object != firstObjects.end())
            used.emplace_back(object->second, face);
    std::vector<FaceObjects> objects(used.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < used.size(); ++i)
        threads.emplace_back([&, i] {
            const auto [first, face] = used[i];
            const auto use = uses.find(face->id);
            objects[i] = objectsOfFace(first, *face, use == uses.end() ? nothingDrawn : use->second);
        });
    for (std::thread& thread : threads)
        thread.join();
    return objects;
}

// The threads that lay out and encode pages, kept from one document to the next: Qt
// keeps the font engines per thread, and a thread made for each document loaded every
// font anew (one thread at a time, under the font database's lock), which was most of
// a short report's time. Never destroyed: its threads are idle when the program ends,
// and end with it rather than be joined while the program is taken down.
QThreadPool& pageThreads() {
    static QThreadPool* const threads = [] {
        auto* pool = new QThreadPool;
        pool->setExpiryTimeout(-1);
        return pool;
    }();
    return *threads;
}

// Lays out and encodes the pages on worker threads, a bounded window ahead of the
// one who takes them in order. The document's pages may still be coming: a thread
// waits for the page it is to lay out, and the last page is found when the document
// ends.
class PagePipeline {
public:
    PagePipeline(const Document& document, pdf::Faces& faces, int threads)
        : document_(document), window_(threads * kPagesAheadPerThread) {
        for (int t = 0; t < threads; ++t)
            encoders_.push_back(std::make_unique<PageEncoder>(faces, document.pageSize.height()));
        workers_ = threads;
        for (int t = 0; t < threads; ++t)
            pageThreads().start([this, t] {
                work(*encoders_[t]);
                std::lock_guard lock(mutex_);
                --workers_;
                workersChanged_.notify_all();
            });
    }
    ~PagePipeline() { stop(); }

    // The page of that index; none past the document's last page.
    std::optional<EncodedPage> take(int index) {
        std::unique_lock lock(mutex_);
        waitUntil(readyChanged_, lock, [&] { return ready_.count(index) > 0 || index >= end_; });
        if (!ready_.count(index))
            return std::nullopt;
        EncodedPage page = std::move(ready_[index]);
        ready_.erase(index);
        taken_ = index + 1;
        roomChanged_.notify_all();
        if (page.failure)
            std::rethrow_exception(page.failure);
        return page;
    }
    // Returns once every thread has let go of the pipeline.
    void stop() {
        std::unique_lock lock(mutex_);
        stopped_ = true;
        roomChanged_.notify_all();
        waitUntil(workersChanged_, lock, [&] { return workers_ == 0; });
    }
    // What every thread's pages drew, once the threads have stopped.
    std::map<int, pdf::FaceUse> uses() {
        std::map<int, pdf::FaceUse> all;
        for (const auto& encoder : encoders_)
            for (const auto& [face, use] : encoder->uses())
                all[face].merge(use);
        return all;
    }

private:
    void work(PageEncoder& encoder) {
        encodePages(encoder);
        encoder.release();
    }
    void encodePages(PageEncoder& encoder) {
        for (;;) {
            int index;
            {
                std::unique_lock lock(mutex_);
                waitUntil(roomChanged_, lock, [&] { return stopped_ || next_ >= end_ || next_ < taken_ + window_; });
                if (stopped_ || next_ >= end_)
                    return;
                index = next_++;
            }
            // A page that cannot be laid out (a value that is no number, say) fails
            // the whole document, as it would on one thread: the writer throws it;
            // so do rows that stopped coming.
            EncodedPage page;
            try {
                if (document_.waitForPages(index + 1) <= index) {
                    std::lock_guard lock(mutex_);
                    end_ = std::min(end_, index);
                    readyChanged_.notify_all();
                    roomChanged_.notify_all();
                    return;
                }
                page = encoder.encode(document_.page(index, encoder.shapes()));
            } catch (...) {
                page.failure = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                ready_[index] = std::move(page);
            }
            readyChanged_.notify_all();
        }
    }

    const Document& document_;
    const int window_;
    std::vector<std::unique_ptr<PageEncoder>> encoders_;
    int workers_ = 0;   // started and not yet done
    std::mutex mutex_;
    std::condition_variable readyChanged_, roomChanged_, workersChanged_;
    std::map<int, EncodedPage> ready_;
    int next_ = 0, taken_ = 0;
    int end_ = std::numeric_limits<int>::max();   // the number of pages, once found
    bool stopped_ = false;
};

// The threads to write the document with: no more than its pages where they are all known.
int threadCount(const Document& document) {
    const int set = gThreads.load();
    const int threads = set > 0 ? set : std::max(1, std::min(8, QThread::idealThreadCount()));
    return document.allPagesKnown() ? std::max(1, std::min(threads, document.pageCount())) : threads;
}

}  // namespace

void setPdfThreads(int threads) { gThreads = threads; }

bool writePdf(const Document& document, const QString& path, const QString& title) {
    PdfFile file(path);
    if (!file.open())
        return false;
    // Objects: 1 the catalog, 2 the page tree, 3 the information, then each page and
    // its content as they come, each face's five numbered when a page first uses it
    // and written at the end.
    int nextObject = 4;
    std::map<int, int> faceObjects;
    std::vector<int> pageObjects;
    const QByteArray mediaBox = "[0 0 " + number(document.pageSize.width() * kPointsPerMm) + ' '
                                + number(document.pageSize.height() * kPointsPerMm) + ']';
    auto writePage = [&](const EncodedPage& page) {
        QByteArray fonts;
        for (const int face : page.faces) {
            auto [object, unseen] = faceObjects.try_emplace(face, nextObject);
            if (unseen)
                nextObject += 5;
            fonts += "/F" + QByteArray::number(face) + ' ' + QByteArray::number(object->second) + " 0 R ";
        }
        const int pageObject = nextObject++;
        const int contentObject = nextObject++;
        pageObjects.push_back(pageObject);
        file.object(pageObject, "<</Type /Page /Parent 2 0 R /MediaBox " + mediaBox + " /Resources <</Font <<" + fonts
                                    + ">> >> /Contents " + QByteArray::number(contentObject) + " 0 R>>");
        file.stream(contentObject, "/Filter /FlateDecode", page.content);
    };
    pdf::Faces faces;
    std::map<int, pdf::FaceUse> uses;
    try {
        PagePipeline pipeline(document, faces, threadCount(document));
        for (int i = 0; file.ok(); ++i) {
            const std::optional<EncodedPage> page = pipeline.take(i);
            if (!page)
                break;
            writePage(*page);
        }
        pipeline.stop();
        uses = pipeline.uses();
    } catch (const NoFont&) {
        qWarning("PDF: no font is installed that the report's text could be written in");
        return false;
    }

    if (!file.ok())
        return false;
    // A document with no pages still gives one blank page, as a printer does.
    if (pageObjects.empty()) {
        PageEncoder blank(faces, document.pageSize.height());
        writePage(blank.encode(PlacedPage()));
    }

    for (const FaceObjects& face : allFaceObjects(faces, faceObjects, uses))
        writeFace(file, face);
    QByteArray kids;
    for (const int page : pageObjects)
        kids += QByteArray::number(page) + " 0 R ";
    file.object(2, "<</Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageObjects.size()) + ">>");
    file.object(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.object(3, "<</Title " + textString(title) + " /Creator " + textString(QStringLiteral("Piecework"))
                       + " /Producer " + textString(QStringLiteral("Piecework"))
                       + " /CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                       + "Z)>>");
    return file.finish(1, 3);
}

}  // namespace report
