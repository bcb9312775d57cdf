#include "reports/report_engine/compact_rows.h"

#include <bit>
#include <optional>
#include <utility>

namespace report {

namespace {

enum Kind : quint8 { Kept, Integer, Number, Real };

bool isInteger(int type) {
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
           || type == QMetaType::Short || type == QMetaType::UShort;
}

// A numeric text written exactly as Decimal writes its number ("-12.50", "0.005",
// "7"; not "+7", "07", ".5", "5.", "-0.0" or "1e3"), so that the number gives back the
// same text: its units and scale. At most 18 digits, so the units fit.
std::optional<std::pair<qint64, int>> writtenNumber(QStringView text) {
    constexpr qsizetype kMostDigits = 18;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && text[0] == u'-';
    if (negative)
        ++i;
    auto isDigit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    const qsizetype wholeStart = i;
    qint64 units = 0;
    for (; isDigit(i); ++i)
        units = units * 10 + (text[i].unicode() - u'0');
    const qsizetype wholeDigits = i - wholeStart;
    if (wholeDigits == 0 || (wholeDigits > 1 && text[wholeStart] == u'0'))
        return std::nullopt;
    int scale = 0;
    if (i < n) {
        if (text[i] != u'.')
            return std::nullopt;
        for (++i; isDigit(i); ++i, ++scale)
            units = units * 10 + (text[i].unicode() - u'0');
        if (i != n || scale == 0)
            return std::nullopt;
    }
    if (wholeDigits + scale > kMostDigits || (negative && units == 0))
        return std::nullopt;
    return std::pair{negative ? -units : units, scale};
}

}  // namespace

CompactRows::CompactRows(QStringList fields)
    : fields_(std::move(fields)),
      kept_(fields_.size()),
      keptIndex_(fields_.size()),
      keptTexts_(fields_.size()),
      lastKept_(fields_.size(), -1) {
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
            if (const auto number = writtenNumber(*static_cast<const QString*>(value.constData()))) {
                cell.kind = Number;
                cell.payload = number->first;
                cell.scale = static_cast<quint8>(number->second);
                return cell;
            }
        }
    }
    // A column sorted by its value repeats the value of the row above most often.
    cell.kind = Kept;
    const int last = lastKept_[column];
    if (last >= 0) {
        const QVariant& above = kept_[column][static_cast<std::size_t>(last)];
        if (above.metaType() == value.metaType() && above.isNull() == value.isNull() && above == value) {
            cell.payload = last;
            return cell;
        }
    }
    // A text, the most of what is kept, is found by itself; another value by its type
    // and text, which tell it from a text of the same letters.
    const bool text = type == QMetaType::QString && !value.isNull();
    const QString key = text ? *static_cast<const QString*>(value.constData())
                             : QString::number(type) + (value.isNull() ? u'!' : u':') + value.toString();
    auto& index = text ? keptTexts_[column] : keptIndex_[column];
    auto found = index.constFind(key);
    if (found == index.constEnd()) {
        found = index.insert(key, static_cast<int>(kept_[column].size()));
        kept_[column].push_back(value);
    }
    lastKept_[column] = *found;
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
    case Integer:
        // The types the driver gives made directly: a conversion looks its types up.
        switch (cell.type) {
        case QMetaType::Int:
            return QVariant(static_cast<int>(cell.payload));
        case QMetaType::LongLong:
            return QVariant(static_cast<qlonglong>(cell.payload));
        default: {
            QVariant v(cell.payload);
            v.convert(QMetaType(static_cast<int>(cell.type)));
            return v;
        }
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
