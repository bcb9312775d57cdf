#include "reports/report_engine/report_fit.h"


#include <algorithm>

namespace report {

namespace {

constexpr double kDotsPerMm = kLayoutDpi / 25.4;
constexpr double kEpsilon = 1e-6;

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

void fitBand(std::vector<PlacedItem>& items, double bandLeft, double bandRight, ShapedTexts& shapes,
             QList<Overflow>& overflows) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        PlacedItem& item = items[i];
        if (item.kind != PlacedItem::Kind::Text || item.text.isEmpty())
            continue;
        item.shape = shapes.shaped(item.font, item.text);
        double textWidth = item.shape->width / kDotsPerMm;
        double textHeight = (item.shape->ascent + item.shape->descent) / kDotsPerMm;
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
            item.shape = shapes.shaped(item.font, item.text);
            textWidth = item.shape->width / kDotsPerMm;
            textHeight = (item.shape->ascent + item.shape->descent) / kDotsPerMm;
            needed = textWidth + 2 * kTextPaddingMm;
        }
        if (!fits()) {
            item.clipped = true;
            overflows.append({item.band, item.name, item.text, needed, item.rect.width()});
        }
    }
}

}  // namespace report
