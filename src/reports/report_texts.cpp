/*
 * Turns the kind and colour numbers of a result row, and a report's two dates, into printed
 * wording; each function works from its arguments alone.
 */
#include "reports/report_texts.h"

namespace reports {

QString productKindText(long long naimen) {
    return naimen == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}

QString summaryColourText(long long color) {
    if (color <= 0)
        return QStringLiteral(" ");
    if (color == 1)
        return QStringLiteral(" (грунт)");
    return QStringLiteral(" (RAL: %1)").arg(color);
}

QString sheetOperationText(const QString& vid, long long color) {
    if (color <= 0)
        return vid;
    if (color == 1)
        return vid + QStringLiteral(" (грунт)");
    // The call to arg() binds before the plus, so only the literal's %1 is replaced and a "%1"
    // within vid stays as it is.
    return vid + QStringLiteral(" (цвет: %1)").arg(color);
}

QString reportTitle(const QString& text, const QDate& from, const QDate& to, const QLocale& locale) {
    return text + locale.toString(from, QLocale::ShortFormat) + QStringLiteral(" по ")
           + locale.toString(to, QLocale::ShortFormat);
}

}  // namespace reports
