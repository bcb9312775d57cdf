#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

namespace report {

// A text shaped once for one resolution: its glyphs and the measures of its line.
struct ShapedText {
    QString shown;           // the text as shaped: direction controls shown as marks
    QList<QGlyphRun> runs;   // positions relative to the line's top-left corner
    double width = 0;        // device dots
    double ascent = 0;
    double descent = 0;
};

// Texts shaped for one paint device, each (font, text) once: a report repeats its
// names, marks, kinds and captions on every page, and shaping is most of what
// measuring or drawing a text costs. Holds a bounded number of texts, so that a
// report of many distinct numbers does not grow it without end.
class ShapedTexts {
public:
    // At most `mostTexts` texts are kept; past them the cache starts afresh.
    explicit ShapedTexts(const QPaintDevice* device, int mostTexts = 20000);
    const QPaintDevice* device() const { return device_; }
    std::shared_ptr<const ShapedText> shaped(const QFont& font, const QString& text);

    // This cache's own copies of a font and of a text that stays (a caption, a name
    // of the report's bands): an item laid out with a copy of the report's own would
    // count its uses on data that every page thread shares, and those threads would
    // take turns at it.
    QFont ownFont(const QFont& font) { return fonts_[static_cast<std::size_t>(fontId(font))]; }
    QString ownText(const QString& text);

private:
    struct Key {
        int font;
        QString text;
        bool operator==(const Key& other) const { return font == other.font && text == other.text; }
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.font, key.text); }
    int fontId(const QFont& font);
    std::shared_ptr<ShapedText> shapedByLayout(int font, const QString& text) const;
    // A number's text put together from its characters' shapes, where the font
    // shapes those characters alone (no kerning, no ligature between them); none
    // where it may not.
    std::shared_ptr<ShapedText> composed(int font, const QString& text);

    const QPaintDevice* device_;
    int mostTexts_;
    std::vector<QFont> fonts_;   // few: compared as they are, without building their keys
    // Per font: whether its number characters compose, and their shapes one by one.
    struct NumberGlyphs {
        int numbersSeen = 0;
        bool composes = false;
        std::vector<std::shared_ptr<const ShapedText>> characters;   // by kNumberCharacters' order
    };
    std::vector<std::optional<NumberGlyphs>> numberGlyphs_;
    QHash<Key, std::shared_ptr<const ShapedText>> texts_;
    QHash<const QChar*, QString> ownTexts_;   // by the shared text's data
};

// The resolution texts are measured and shaped at by the layout (the PDF writer's),
// and a device of that resolution.
inline constexpr int kLayoutDpi = 300;
const QPaintDevice* layoutDevice();

}  // namespace report
