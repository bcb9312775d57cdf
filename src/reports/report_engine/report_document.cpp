#include "reports/report_engine/report_document.h"

namespace report {

QStringList PlacedPage::texts() const {
    QStringList result;
    for (const PlacedItem& item : items)
        if (item.kind == PlacedItem::Kind::Text)
            result.append(item.text);
    return result;
}

QList<const PlacedItem*> PlacedPage::named(const QString& name) const {
    QList<const PlacedItem*> result;
    for (const PlacedItem& item : items)
        if (item.kind == PlacedItem::Kind::Text && item.name == name)
            result.append(&item);
    return result;
}

QList<const PlacedItem*> PlacedPage::inBand(const QString& band) const {
    QList<const PlacedItem*> result;
    for (const PlacedItem& item : items)
        if (item.kind == PlacedItem::Kind::Text && item.band == band)
            result.append(&item);
    return result;
}

}  // namespace report
