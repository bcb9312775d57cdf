#include "reports/report_engine/report_fit.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>

namespace report {

namespace {

// The resolution texts are measured at: the PDF writer's, where hinting no longer
// changes a width by a visible amount.
constexpr double kMeasureDpi = 300.0;
constexpr double kDotsPerMm = kMeasureDpi / 25.4;
constexpr double kEpsilon = 1e-6;

const QImage& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kMeasureDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kMeasureDpi / 0.0254));
        return image;
    }();
    return device;
}

// Something a reader sees in the band: a text, a filled or framed rectangle.
bool occupies(const PlacedItem& item) {
    if (item.kind != PlacedItem::Kind::Text)
        return false;
    return !item.text.isEmpty() || item.background.isValid() || item.frame.edges;
}

bool sameLine(const QRectF& a, const QRectF& b) { return a.top() < b.bottom() - kEpsilon && b.top() < a.bottom() - kEpsilon; }

// The free room left and right of item `i`: up to the nearest visible item beside it
// on the same line, or the band's edge.
std::pair<double, double> freeRoom(const std::vector<PlacedItem>& items, std::size_t i, double bandLeft,
                                   double bandRight) {
    const QRectF& r = items[i].rect;
    double left = bandLeft;
    double right = bandRight;
    for (std::size_t j = 0; j < items.size(); ++j) {
        if (j == i || !occupies(items[j]) || !sameLine(items[j].rect, r))
            continue;
        const QRectF& other = items[j].rect;
        if (other.right() <= r.left() + kEpsilon)
            left = std::max(left, other.right());
        else if (other.left() >= r.right() - kEpsilon)
            right = std::min(right, other.left());
    }
    return {std::min(left, r.left()), std::max(right, r.right())};
}

// Widens the rectangle into the free room, away from the side the text is aligned to.
QRectF widened(const QRectF& r, double needed, Qt::Alignment alignment, std::pair<double, double> room) {
    const double missing = needed - r.width();
    QRectF wider = r;
    if (alignment & Qt::AlignRight) {
        wider.setLeft(std::max(room.first, r.left() - missing));
    } else if (alignment & Qt::AlignHCenter) {
        double left = std::max(room.first, r.left() - missing / 2);
        double right = std::min(room.second, r.right() + missing / 2);
        // What one side lacks the other may give.
        const double short_ = needed - (right - left);
        if (short_ > 0) {
            left = std::max(room.first, left - short_);
            right = std::min(room.second, left + needed);
        }
        wider.setLeft(left);
        wider.setRight(right);
    } else {
        wider.setRight(std::min(room.second, r.right() + missing));
    }
    return wider;
}

}  // namespace

struct TextMeasure::Metrics {
    explicit Metrics(const QFont& font) : metrics(font, &measuringDevice()) {}
    QFontMetricsF metrics;
};

TextMeasure::Metrics& TextMeasure::metricsOf(const QFont& font) {
    auto& slot = metrics_[font.key()];
    if (!slot)
        slot = std::make_shared<Metrics>(font);
    return *slot;
}

double TextMeasure::widthMm(const QFont& font, const QString& text) {
    return metricsOf(font).metrics.horizontalAdvance(text) / kDotsPerMm;
}

double TextMeasure::heightMm(const QFont& font) { return metricsOf(font).metrics.height() / kDotsPerMm; }

void fitBand(std::vector<PlacedItem>& items, double bandLeft, double bandRight, TextMeasure& measure,
             QList<Overflow>& overflows) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        PlacedItem& item = items[i];
        if (item.kind != PlacedItem::Kind::Text || item.text.isEmpty())
            continue;
        double textWidth = measure.widthMm(item.font, item.text);
        double textHeight = measure.heightMm(item.font);
        double needed = textWidth + 2 * kTextPaddingMm;
        auto fits = [&] { return needed <= item.rect.width() + kEpsilon && textHeight <= item.rect.height() + kEpsilon; };
        if (fits())
            continue;

        if (needed > item.rect.width())
            item.rect = widened(item.rect, needed, item.alignment, freeRoom(items, i, bandLeft, bandRight));
        // A smaller font for what the room does not give; a few steps, as widths do
        // not shrink exactly with the point size.
        for (int step = 0; step < 6 && !fits(); ++step) {
            const double points = item.font.pointSizeF();
            if (points <= kSmallestFitPoints)
                break;
            const double byWidth = (item.rect.width() - 2 * kTextPaddingMm) / textWidth;
            const double byHeight = item.rect.height() / textHeight;
            const double factor = std::min({byWidth, byHeight, 0.97});
            item.font.setPointSizeF(std::max(kSmallestFitPoints, points * factor));
            textWidth = measure.widthMm(item.font, item.text);
            textHeight = measure.heightMm(item.font);
            needed = textWidth + 2 * kTextPaddingMm;
        }
        if (!fits())
            overflows.append({item.band, item.name, item.text, needed, item.rect.width()});
    }
}

}  // namespace report
