#include "rules/number_value.h"

#include <QLocale>

#include <cmath>

namespace numbers {

namespace {

QString shown(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(пусто)");
    QString text = value.toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("…");
    return text;
}

}  // namespace

NotANumber::NotANumber(const QString& what, const QVariant& value)
    : std::runtime_error((what.isEmpty() ? QStringLiteral("Значение «%1» не является числом.").arg(shown(value))
                                         : QStringLiteral("Значение «%1» в поле «%2» не является числом.")
                                               .arg(shown(value), what))
                             .toStdString()) {}

bool isIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(int typeId) { return typeId == QMetaType::Double || typeId == QMetaType::Float; }

std::optional<double> toDouble(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    double number = 0;
    bool ok = false;
    if (isNumberType(value.typeId())) {
        number = value.toDouble(&ok);
    } else {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        number = c.toDouble(value.toString().trimmed(), &ok);
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

double requireDouble(const QVariant& value, const QString& what) {
    if (const auto number = toDouble(value))
        return *number;
    throw NotANumber(what, value);
}

QString withoutTrailingZeros(QString plain) {
    if (!plain.contains(u'.'))
        return plain;
    while (plain.endsWith(u'0'))
        plain.chop(1);
    if (plain.endsWith(u'.'))
        plain.chop(1);
    if (plain == QLatin1String("-0"))
        plain = QStringLiteral("0");
    return plain;
}

}  // namespace numbers
