/*
 * Copies the tables and metrics of raw fonts into shared Face records, and later builds from those
 * copies a smaller font file for embedding. Page threads get their faces through Faces::of and
 * collect the glyphs they draw in a FaceUse; once merged, that set decides which outlines
 * embeddedFontFile keeps and which tag subsetTag gives. Glyph ids are never renumbered, so pages
 * can be written before the subset exists.
 */
#include "reports/report_engine/pdf_fonts.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>

namespace report::pdf {

namespace {

// Font tables are big-endian. A read outside the table gives 0, so a missing or short table yields
// zero counts and metrics instead of a read past its end.
quint16 u16(const QByteArray& table, int offset) {
    if (offset < 0 || offset + 2 > table.size())
        return 0;
    return qFromBigEndian<quint16>(table.constData() + offset);
}
qint16 s16(const QByteArray& table, int offset) { return static_cast<qint16>(u16(table, offset)); }
quint32 u32(const QByteArray& table, int offset) {
    if (offset < 0 || offset + 4 > table.size())
        return 0;
    return qFromBigEndian<quint32>(table.constData() + offset);
}

// Writes the high byte first whatever the host's byte order: 0x0102 becomes 01 02.
void put16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8));
    out.append(char(v & 0xff));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v >> 16));
    put16(out, quint16(v & 0xffff));
}

// The PostScript name (name id 6) from the 'name' table; Windows' UTF-16 record first.
QString postScriptNameOf(const QRawFont& font) {
    const QByteArray name = font.fontTable("name");
    const int count = u16(name, 2), strings = u16(name, 4);
    QString mac;
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow a 6-byte header; their string offsets count from the start of
        // the string storage, not of the table.
        const int r = 6 + i * 12;
        const int platform = u16(name, r), nameId = u16(name, r + 6), length = u16(name, r + 8),
                  offset = strings + u16(name, r + 10);
        if (nameId != 6 || offset + length > name.size())
            continue;
        if (platform == 3 || platform == 0) {
            QString text;
            for (int c = 0; c + 1 < length; c += 2)
                text.append(QChar(u16(name, offset + c)));
            return text;
        }
        // Only remembered, since a Unicode record may still follow and is preferred.
        if (platform == 1)
            mac = QString::fromLatin1(name.constData() + offset, length);
    }
    if (!mac.isEmpty())
        return mac;
    // A PDF name cannot hold a plain space, so "Liberation Sans" and "Bold" become
    // "LiberationSans-Bold".
    QString fallback = font.familyName() + u'-' + font.styleName();
    fallback.remove(u' ');
    return fallback;
}

std::unique_ptr<Face> readFace(const QRawFont& font, int id) {
    auto face = std::make_unique<Face>();
    face->id = id;
    face->postScriptName = postScriptNameOf(font);
    for (const char* tag : {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cvt ", "fpgm", "prep"})
        if (const QByteArray table = font.fontTable(tag); !table.isEmpty())
            face->tables[tag] = table;
    const QByteArray head = face->table("head"), hhea = face->table("hhea"), hmtx = face->table("hmtx"),
                     maxp = face->table("maxp");
    face->trueType = !face->table("glyf").isEmpty() && !face->table("loca").isEmpty() && !head.isEmpty();
    // The floor of 16 keeps a missing 'head' table from giving 0, by which the writer would divide
    // when scaling widths.
    face->unitsPerEm = std::max<int>(16, u16(head, 18));
    face->xMin = s16(head, 36);
    face->yMin = s16(head, 38);
    face->xMax = s16(head, 40);
    face->yMax = s16(head, 42);
    face->ascent = s16(hhea, 4);
    face->descent = s16(hhea, 6);
    const int metrics = u16(hhea, 34), glyphs = u16(maxp, 4);
    face->advances.resize(std::max(glyphs, metrics));
    // 'hmtx' may list fewer advances than there are glyphs; the rest repeat the last one. Advances
    // 500, 600, 700 for five glyphs give 500, 600, 700, 700, 700.
    quint16 last = 0;
    for (int g = 0; g < static_cast<int>(face->advances.size()); ++g) {
        if (g < metrics)
            last = u16(hmtx, g * 4);
        face->advances[g] = last;
    }
    return face;
}

// The glyphs a composite glyph is built of.
void addComponents(const QByteArray& glyf, const std::vector<quint32>& loca, quint32 glyph, std::set<quint32>& kept) {
    if (glyph + 1 >= loca.size())
        return;
    const int start = static_cast<int>(loca[glyph]);
    // Equal offsets mean a glyph without an outline, and a contour count of zero or more means a
    // simple one; only a negative count marks a composite.
    if (loca[glyph + 1] <= loca[glyph] || s16(glyf, start) >= 0)
        return;
    int at = start + 10;
    for (;;) {
        const quint16 flags = u16(glyf, at), component = u16(glyf, at + 2);
        // Past the flags and the glyph id come two arguments, as words or bytes, then an optional
        // scale of 2, 4 or 8 bytes. Flags 0x0023 have word arguments and no scale, so the step is
        // 8 bytes.
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        if (flags & 0x0008)
            at += 2;
        else if (flags & 0x0040)
            at += 4;
        else if (flags & 0x0080)
            at += 8;
        // Inserting before descending ends the recursion even if components refer to each other in
        // a circle.
        if (kept.insert(component).second)
            addComponents(glyf, loca, component, kept);
        if (!(flags & 0x0020) || at >= glyf.size())
            break;
    }
}

// Sums the data as big-endian 32-bit words, wrapping on overflow, with missing tail bytes as zero:
// 01 02 03 04 05 gives 0x01020304 + 0x05000000 = 0x06020304.
quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (int i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < data.size() ? quint8(data[i + b]) : 0);
        sum += word;
    }
    return sum;
}

QByteArray subsetTrueType(const Face& face, const FaceUse& use) {
    QByteArray head = face.table("head");
    const QByteArray glyf = face.table("glyf"), locaTable = face.table("loca"), maxp = face.table("maxp");
    const int glyphs = u16(maxp, 4);
    const bool longOffsets = s16(head, 50) != 0;
    std::vector<quint32> loca(glyphs + 1);
    // Short offsets are stored halved: 150 stands for byte 300. The extra last entry marks the end
    // of the last glyph.
    for (int g = 0; g <= glyphs; ++g)
        loca[g] = longOffsets ? u32(locaTable, g * 4) : quint32(u16(locaTable, g * 2)) * 2;

    // Glyph 0, the one shown for missing characters, is kept even when no page drew it.
    std::set<quint32> kept{0};
    for (const auto& [glyph, text] : use.glyphs)
        if (glyph < quint32(glyphs) && kept.insert(glyph).second)
            addComponents(glyf, loca, glyph, kept);

    // Glyph ids stay as they are: the pages name glyphs by the font's own ids.
    QByteArray newGlyf, newLoca;
    // A dropped glyph adds no bytes, so its offset equals the next one and it reads as empty. A
    // kept glyph of 13 bytes is padded to 16, and the next one starts there.
    for (int g = 0; g < glyphs; ++g) {
        put32(newLoca, quint32(newGlyf.size()));
        if (kept.count(g) && loca[g + 1] > loca[g] && loca[g + 1] <= quint32(glyf.size())) {
            newGlyf.append(glyf.constData() + loca[g], int(loca[g + 1] - loca[g]));
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
    }
    put32(newLoca, quint32(newGlyf.size()));
    // Long offsets, and the whole-file checksum left for readers not to check.
    if (head.size() >= 54) {
        // head is this function's own copy and data() detaches it, so the shared face keeps its
        // table unchanged.
        qToBigEndian<quint16>(1, head.data() + 50);
        qToBigEndian<quint32>(0, head.data() + 8);
    }

    std::vector<std::pair<QByteArray, QByteArray>> tables{{"glyf", newGlyf}, {"head", head}, {"loca", newLoca}};
    for (const char* tag : {"cvt ", "fpgm", "hhea", "hmtx", "maxp", "prep"}) {
        const QByteArray table = face.table(tag);
        if (!table.isEmpty())
            tables.emplace_back(tag, table);
    }
    // The table directory must be in ascending tag order, because readers may search it by halves.
    std::sort(tables.begin(), tables.end());

    const int count = static_cast<int>(tables.size());
    // The search fields come from the largest power of two within the count: nine tables give
    // power 8 and log2 3, so 128, 3 and 16 are written.
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    put32(file, 0x00010000);
    put16(file, quint16(count));
    put16(file, quint16(power * 16));
    put16(file, quint16(log2));
    put16(file, quint16(count * 16 - power * 16));
    // Data starts after the 12-byte header and 16 bytes per table, at 156 for nine tables. The
    // directory records unpadded lengths, while offsets advance by the padded ones.
    quint32 offset = 12 + 16 * count;
    for (const auto& [tag, data] : tables) {
        file.append(tag.left(4));
        put32(file, checksum(data));
        put32(file, offset);
        put32(file, quint32(data.size()));
        offset += (data.size() + 3) & ~3;
    }
    // The order and padding here must match the offsets already written above.
    for (const auto& [tag, data] : tables) {
        file.append(data);
        while (file.size() % 4)
            file.append('\0');
    }
    return file;
}

}  // namespace

QByteArray Face::table(const char* tag) const {
    const auto found = tables.find(QByteArray(tag));
    return found == tables.end() ? QByteArray() : found->second;
}

int Face::advance(quint32 glyph) const {
    if (advances.empty())
        return 0;
    return advances[std::min<size_t>(glyph, advances.size() - 1)];
}

const Face& Faces::of(const QRawFont& font) {
    // The pixel size is left out of the key, so one face serves a font at different sizes.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(font.familyName(), font.styleName())
                            .arg(int(font.weight()))
                            .arg(int(font.style()));
    // The lock is held while the face is read, so two threads cannot make the same face twice, and
    // the id taken from byId_ matches the face's position there. The returned reference outlives
    // the lock: entries are not erased and the Face itself does not move.
    std::lock_guard lock(mutex_);
    auto found = byKey_.find(key);
    if (found == byKey_.end()) {
        found = byKey_.emplace(key, readFace(font, static_cast<int>(byId_.size()))).first;
        byId_.push_back(found->second.get());
    }
    return *found->second;
}

std::vector<const Face*> Faces::all() const {
    // The list is copied under the lock, so the caller can walk it while other threads add faces.
    std::lock_guard lock(mutex_);
    return byId_;
}

void FaceUse::merge(const FaceUse& other) {
    for (const auto& [glyph, text] : other.glyphs) {
        // The lookup adds the glyph even when its text is unknown, so its outline is still
        // embedded. The first text that is not empty stays: "A" followed by "B" remains "A".
        QString& known = glyphs[glyph];
        if (known.isEmpty())
            known = text;
    }
}

QByteArray embeddedFontFile(const Face& face, const FaceUse& use) {
    // The report fonts are TrueType; another face is named, not embedded.
    return face.trueType ? subsetTrueType(face, use) : QByteArray();
}

QString subsetTag(const FaceUse& use) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Only glyph ids are hashed, in the map's ascending order and as big-endian bytes, so neither
    // drawing order nor host changes the tag.
    for (const auto& [glyph, text] : use.glyphs) {
        const quint32 g = qToBigEndian(glyph);
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&g), sizeof g));
    }
    const QByteArray digest = hash.result();
    QString tag;
    // The cast to quint8 keeps the remainder from going negative: a byte of 27 gives 1, the letter
    // B.
    for (int i = 0; i < 6; ++i)
        tag.append(QChar(u'A' + quint8(digest[i]) % 26));
    return tag;
}

}  // namespace report::pdf
