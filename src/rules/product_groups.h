#pragma once

#include <QString>

namespace product_groups {

// The product group a mark belongs to, which the product reports group by. The mark,
// upper-cased, is compared with the group codes in their fixed order; every code the
// mark begins with replaces the group found so far, so the last (most particular)
// match wins ("ПРН…" is "Профиль Н-обр.", not "Профиль основной"). A mark that begins
// with no code forms its own group: its first three characters.
QString groupName(const QString& mark);

}  // namespace product_groups
