#include "reports/report_engine/shaped_texts.h"

#include "rules/visible_text.h"

#include <QImage>
#include <QTextLayout>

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

std::shared_ptr<const ShapedText> ShapedTexts::shaped(const QFont& font, const QString& text) {
    const int id = fontId(font);
    Key key{id, text};
    if (auto found = texts_.constFind(key); found != texts_.constEnd())
        return *found;
    if (texts_.size() >= mostTexts_)
        texts_.clear();

    // One line, never wrapped; a direction control stored in a name is shown, not obeyed.
    auto shapedText = std::make_shared<ShapedText>();
    shapedText->shown = visible_text::neutralised(text);
    QTextLayout layout(shapedText->shown, fonts_[id], const_cast<QPaintDevice*>(device_));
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
    texts_.insert(std::move(key), shapedText);
    return shapedText;
}

}  // namespace report
