#include "reports/report_engine/shaped_texts.h"

#include "rules/visible_text.h"

#include <QImage>
#include <QTextLayout>

#include <mutex>

namespace report {

const QPaintDevice* layoutDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return image;
    }();
    return &device;
}

ShapedTexts::ShapedTexts(const QPaintDevice* device, int mostTexts) : device_(device), mostTexts_(mostTexts) {}

int ShapedTexts::fontId(const QFont& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return static_cast<int>(i);
    // Fonts made smaller to fit come in many sizes; the list starts afresh at times.
    if (fonts_.size() >= 64) {
        fonts_.clear();
        texts_.clear();
        numberGlyphs_.clear();
    }
    // A font of its own, not shared with the caller's copies: shaping keeps font
    // data in the font, and the pages of one report are laid out on several threads
    // at once, each with its own ShapedTexts. (Setting a value it does not have
    // gives the copy its own data; the second call puts the value back.)
    QFont own = font;
    own.setKerning(!font.kerning());
    own.setKerning(font.kerning());
    fonts_.push_back(own);
    return static_cast<int>(fonts_.size()) - 1;
}

namespace {

// The characters of the numbers, dates and page numbers a report prints. Most texts
// of a report are numbers, nearly every one of them different; shaping each through
// a text layout costs far more than looking up its characters' glyphs.
constexpr char16_t kNumberCharacters[] = u"0123456789.,- ";
constexpr int kNumberCharacterCount = sizeof kNumberCharacters / sizeof(char16_t) - 1;
constexpr int kNumbersBeforeComposing = 16;

int numberCharacter(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    for (int i = 10; i < kNumberCharacterCount; ++i)
        if (kNumberCharacters[i] == c)
            return i;
    return -1;
}

bool sameRuns(const ShapedText& a, const ShapedText& b) {
    if (a.width != b.width || a.ascent != b.ascent || a.descent != b.descent || a.runs.size() != b.runs.size())
        return false;
    for (qsizetype i = 0; i < a.runs.size(); ++i)
        if (a.runs[i] != b.runs[i] || a.runs[i].boundingRect() != b.runs[i].boundingRect())
            return false;
    return true;
}

}  // namespace

std::shared_ptr<ShapedText> ShapedTexts::composed(int font, const QString& text) {
    if (text.size() < 2 || text.size() > 64)
        return nullptr;
    for (const QChar c : text)
        if (numberCharacter(c.unicode()) < 0)
            return nullptr;
    if (numberGlyphs_.size() <= static_cast<std::size_t>(font))
        numberGlyphs_.resize(font + 1);
    std::optional<NumberGlyphs>& glyphs = numberGlyphs_[font];
    auto compose = [&](const QString& number) -> std::shared_ptr<ShapedText> {
        auto result = std::make_shared<ShapedText>();
        result->shown = number;
        QList<quint32> indexes;
        QList<QPointF> positions;
        QRectF bounds;
        for (const QChar c : number) {
            const ShapedText& one = *glyphs->characters[numberCharacter(c.unicode())];
            const QGlyphRun& run = one.runs.first();
            indexes.append(run.glyphIndexes().first());
            positions.append(run.positions().first() + QPointF(result->width, 0));
            bounds |= run.boundingRect().translated(result->width, 0);
            result->width += one.width;
            result->ascent = std::max(result->ascent, one.ascent);
            result->descent = std::max(result->descent, one.descent);
        }
        QGlyphRun run = glyphs->characters[numberCharacter(number[0].unicode())]->runs.first();
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        run.setBoundingRect(bounds);
        result->runs = {run};
        return result;
    };
    if (!glyphs)
        glyphs.emplace();
    // A font that prints only a few numbers (one made smaller to fit, say) shapes them
    // through the layout; the others are checked first.
    if (glyphs->characters.empty() && ++glyphs->numbersSeen < kNumbersBeforeComposing)
        return nullptr;
    if (glyphs->characters.empty()) {
        // Found out once per font and device, for every thread: every character is one
        // glyph of the font itself, and every pair of them, and long numbers, shaped by
        // the layout come out exactly as put together; else every text goes through
        // the layout.
        static std::mutex checkedMutex;
        static QHash<QString, bool> checked;
        const QString checkKey = fonts_[font].key() + u'@' + QString::number(device_->logicalDpiX());
        std::optional<bool> known;
        {
            std::lock_guard lock(checkedMutex);
            if (auto found = checked.constFind(checkKey); found != checked.constEnd())
                known = *found;
        }
        bool composes = true;
        QRawFont raw;
        for (int i = 0; i < kNumberCharacterCount && composes; ++i) {
            auto one = shapedByLayout(font, QString(QChar(kNumberCharacters[i])));
            composes = one->runs.size() == 1 && one->runs.first().glyphIndexes().size() == 1
                       && (i == 0 || one->runs.first().rawFont() == raw);
            if (composes && i == 0)
                raw = one->runs.first().rawFont();
            glyphs->characters.push_back(std::move(one));
        }
        QStringList samples{QStringLiteral("-1234567890,05 1.9"), QStringLiteral("11 111,11-0.0")};
        for (int i = 0; i < kNumberCharacterCount && composes; ++i)
            for (int j = 0; j < kNumberCharacterCount; ++j)
                samples.append(QString(QChar(kNumberCharacters[i])) + QChar(kNumberCharacters[j]));
        if (known) {
            composes = composes && *known;
        } else {
            for (const QString& sample : samples) {
                if (!composes)
                    break;
                composes = sameRuns(*compose(sample), *shapedByLayout(font, sample));
            }
            std::lock_guard lock(checkedMutex);
            checked.insert(checkKey, composes);
        }
        glyphs->composes = composes;
    }
    return glyphs->composes ? compose(text) : nullptr;
}

QString ShapedTexts::ownText(const QString& text) {
    if (text.isEmpty())
        return {};
    auto found = ownTexts_.constFind(text.constData());
    if (found == ownTexts_.constEnd() || *found != text) {
        if (ownTexts_.size() >= mostTexts_)
            ownTexts_.clear();
        found = ownTexts_.insert(text.constData(), QString(text.constData(), text.size()));
    }
    return *found;
}

std::shared_ptr<const ShapedText> ShapedTexts::shaped(const QFont& font, const QString& text) {
    const int id = fontId(font);
    Key key{id, text};
    if (auto found = texts_.constFind(key); found != texts_.constEnd())
        return *found;
    if (texts_.size() >= mostTexts_)
        texts_.clear();
    std::shared_ptr<const ShapedText> shapedText = composed(id, text);
    if (!shapedText)
        shapedText = shapedByLayout(id, text);
    texts_.insert(std::move(key), shapedText);
    return shapedText;
}

std::shared_ptr<ShapedText> ShapedTexts::shapedByLayout(int font, const QString& text) const {
    // One line, never wrapped; a direction control stored in a name is shown, not obeyed.
    auto shapedText = std::make_shared<ShapedText>();
    shapedText->shown = visible_text::neutralised(text);
    QTextLayout layout(shapedText->shown, fonts_[font], const_cast<QPaintDevice*>(device_));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        shapedText->runs = layout.glyphRuns();
        shapedText->width = line.naturalTextWidth();
        shapedText->ascent = line.ascent();
        shapedText->descent = line.descent();
    } else {
        layout.endLayout();
    }
    return shapedText;
}

}  // namespace report
