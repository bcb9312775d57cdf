/*
 * Sorts a product mark into a group by how it begins. groupName runs through the whole code table
 * without stopping, so a row's place decides between several matching codes: a longer code must
 * stand after each shorter code it begins with, as "ПРН" and "ПРД У" stand after "ПР".
 */
#include "rules/product_groups.h"

#include <QList>
#include <QPair>

using namespace Qt::StringLiterals;

namespace product_groups {

namespace {
// Code the mark begins with, and its group. "ПРZ" and "КР АL" end in Latin letters.
const QList<QPair<QString, QString>> kGroups = {
    {u"ПЛ"_s, u"Платик"_s},
    {u"КР"_s, u"Кронштейны оцинкованные"_s},
    {u"ПП"_s, u"Паранитовые прокладки"_s},
    {u"М2"_s, u"М2"_s},
    {u"ПР"_s, u"Профиль основной"_s},
    {u"ПРН"_s, u"Профиль Н-обр."_s},
    {u"ПРГ"_s, u"Профиль ГО"_s},
    {u"ПРZ"_s, u"Профиль Z-обр."_s},
    {u"САМ"_s, u"Саморезы"_s},
    {u"МДФ"_s, u"МДФ скобы"_s},
    {u"УДЛ"_s, u"Удленитель"_s},
    {u"КЛОЦ"_s, u"Кляммеры оцинкованные"_s},
    {u"С1КЛ"_s, u"Кляммеры поворотные"_s},
    {u"С2КЛ"_s, u"Кляммеры дистанционные"_s},
    {u"С3КЛ"_s, u"Кляммеры концевые"_s},
    {u"ПДГВ"_s, u"Профильи декоративн. горизонт.вертик."_s},
    {u"ПРД У"_s, u"Профили дек. угловые"_s},
    {u"ПРД В"_s, u"Профили дек. вертикальные"_s},
    {u"ПРД Г"_s, u"Профили дек. горизонтальные"_s},
    {u"КЛ430"_s, u"Кляммеры нерж., 430"_s},
    {u"КР АL"_s, u"Кронштейны аллюминиевые"_s},
    {u"КЛ1304"_s, u"Кляммеры нерж., 12Х18"_s},
};
}  // namespace

QString groupName(const QString& mark) {
    const QString trimmed = mark.trimmed();
    // Upper case serves the comparison only; the fallback is cut from the mark as written, so
    // "abc-1" gives "abc".
    const QString upper = trimmed.toUpper();
    // A blank mark ends up with an empty group.
    QString group = trimmed.left(3);
    for (const auto& [code, name] : kGroups)
        if (upper.startsWith(code))
            group = name;
    return group;
}

}  // namespace product_groups
