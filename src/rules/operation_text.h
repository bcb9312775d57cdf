#pragma once

#include <QString>

// How a production record names its operation: "mark; type; kind", and whether
// that operation is a paint operation (the only kind that takes a colour).
namespace operation_text {

// "Готовая продукция" for product kind 0, "Заготовки" for any other.
QString kindText(int productKind);

// Mark and type trimmed, then the kind text, joined by "; ".
QString compose(const QString& marka, const QString& vid, int productKind);

// True when the text, trimmed and upper-cased (any letter case), contains "КРАСКА".
bool isPaintOperation(const QString& text);

}  // namespace operation_text
