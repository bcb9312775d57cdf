/*
 * Builds the text that names an operation and recognises paint operations by a word in such a
 * text.
 */
#include "rules/operation_text.h"

#include <QLocale>

namespace operation_text {

QString kindText(int productKind) {
    return productKind == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}

QString compose(const QString& marka, const QString& vid, int productKind) {
    return marka.trimmed() + QStringLiteral("; ") + vid.trimmed() + QStringLiteral("; ") + kindText(productKind);
}

// Searches for a substring, so a longer word such as "покраска" counts too.
bool isPaintOperation(const QString& text) {
    return text.trimmed().toUpper().contains(QStringLiteral("КРАСКА"));
}

}  // namespace operation_text
