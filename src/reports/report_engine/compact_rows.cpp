#include "reports/report_engine/compact_rows.h"

#include <bit>

namespace report {

namespace {

enum Kind : quint8 { Kept, Integer, Number, Real };

bool isInteger(int type) {
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
           || type == QMetaType::Short || type == QMetaType::UShort;
}

}  // namespace

CompactRows::CompactRows(QStringList fields)
    : fields_(std::move(fields)), kept_(fields_.size()), keptIndex_(fields_.size()) {
    for (int c = 0; c < fields_.size(); ++c)
        columns_.insert(fields_[c], c);
}

CompactRows::Cell CompactRows::cellOf(int column, const QVariant& value) {
    Cell cell;
    const int type = value.metaType().id();
    if (!value.isNull()) {
        if (isInteger(type)) {
            cell.kind = Integer;
            cell.type = static_cast<quint32>(type);
            cell.payload = value.toLongLong();
            return cell;
        }
        if (type == QMetaType::Double) {
            cell.kind = Real;
            cell.payload = std::bit_cast<qint64>(value.toDouble());
            return cell;
        }
        if (type == QMetaType::QString) {
            // Numeric text is kept as a number only when it reads back the same.
            const QString text = value.toString();
            if (const std::optional<Decimal> number = Decimal::parse(text)) {
                const std::optional<long long> units = number->units64();
                if (units && number->toString() == text) {
                    cell.kind = Number;
                    cell.payload = *units;
                    cell.scale = static_cast<quint8>(number->scale());
                    return cell;
                }
            }
        }
    }
    const QString key = QString::number(type) + (value.isNull() ? u'!' : u':') + value.toString();
    auto& index = keptIndex_[column];
    auto found = index.constFind(key);
    if (found == index.constEnd()) {
        found = index.insert(key, static_cast<int>(kept_[column].size()));
        kept_[column].push_back(value);
    }
    cell.kind = Kept;
    cell.payload = *found;
    return cell;
}

const CompactRows::Cell* CompactRows::cellAt(int row, const QString& field) const {
    const auto column = columns_.constFind(field);
    if (row < 0 || row >= rowCount() || column == columns_.constEnd())
        return nullptr;
    return &cells_[static_cast<std::size_t>(row) * fields_.size() + *column];
}

QVariant CompactRows::valueOf(int column, const Cell& cell) const {
    switch (cell.kind) {
    case Integer: {
        QVariant v(cell.payload);
        v.convert(QMetaType(static_cast<int>(cell.type)));
        return v;
    }
    case Real:
        return std::bit_cast<double>(cell.payload);
    case Number:
        return Decimal::fromUnits(cell.payload, cell.scale).toString();
    default:
        return kept_[column][static_cast<std::size_t>(cell.payload)];
    }
}

QVariant CompactRows::value(int row, const QString& field) const {
    const Cell* cell = cellAt(row, field);
    return cell ? valueOf(columns_.value(field), *cell) : QVariant();
}

Decimal CompactRows::number(int row, const QString& field) const {
    const Cell* cell = cellAt(row, field);
    if (!cell)
        return {};
    if (cell->kind == Number)
        return Decimal::fromUnits(cell->payload, cell->scale);
    if (cell->kind == Integer)
        return Decimal::fromInt(cell->payload);
    return Decimal::fromVariant(valueOf(columns_.value(field), *cell), field);
}

}  // namespace report
