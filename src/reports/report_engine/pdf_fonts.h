#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// The fonts of a PDF the report writer makes: each TrueType face the shaped texts
// use, embedded once as a subset of the glyphs the pages drew, with the widths and
// the glyph-to-text map that make the text searchable and extractable.
namespace report::pdf {

// One face as the pages use it: its metrics, read once, shared by the threads that
// write pages (read only after it is made).
struct Face {
    int id = 0;                       // /F<id> on the pages
    QString postScriptName;           // "LiberationSans-Bold"
    bool trueType = false;            // has 'glyf' outlines: embedded as a subset
    int unitsPerEm = 1000;
    std::vector<quint16> advances;    // by glyph id, font units
    int ascent = 0, descent = 0;      // font units
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The tables an embedded subset is made of, read when the face is made: a raw
    // font does not outlive the thread that shaped with it.
    std::map<QByteArray, QByteArray> tables;

    QByteArray table(const char* tag) const;
    // The glyph's advance in font units (the last metric for glyphs past the table).
    int advance(quint32 glyph) const;
};

// The faces of one document. Threads that write pages ask for faces at once; the
// list only grows.
class Faces {
public:
    // The face of that raw font, made on first use.
    const Face& of(const QRawFont& font);
    // Every face made, by id.
    std::vector<const Face*> all() const;

private:
    mutable std::mutex mutex_;
    std::map<QString, std::unique_ptr<Face>> byKey_;
    std::vector<const Face*> byId_;
};

// What the pages drew with one face: its glyphs and, where known, the text each stands for.
struct FaceUse {
    std::map<quint32, QString> glyphs;   // glyph id -> its text (empty when unknown)
    void merge(const FaceUse& other);
};

// The font file embedded for the face: for a TrueType face the font reduced to the
// glyphs used (glyph ids kept, the others left empty) together with the glyphs they
// are built of; empty for another kind of face, which the PDF names without embedding.
QByteArray embeddedFontFile(const Face& face, const FaceUse& use);

// Six capital letters naming the subset ("ABCDEF+"), the same for the same glyphs.
QString subsetTag(const FaceUse& use);

}  // namespace report::pdf
