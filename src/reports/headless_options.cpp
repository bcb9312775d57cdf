#include "reports/headless_options.h"

#include "rules/journal_rules.h"

#include <QRegularExpression>

#include <utility>

namespace reports {

namespace {

const std::pair<const char*, ReportAction> kReportNames[] = {
    {"workers", ReportAction::Workers},
    {"products", ReportAction::Products},
    {"detailed-workers", ReportAction::DetailedWorkers},
    {"detailed-products", ReportAction::DetailedProducts},
    {"excel-products", ReportAction::ExcelProducts},
    {"changes", ReportAction::Changes},
};

const std::pair<const char*, ProductKind> kKindNames[] = {
    {"all", ProductKind::All},
    {"finished", ProductKind::Finished},
    {"blanks", ProductKind::Blanks},
};

QString kindCaption(ProductKind kind) {
    switch (kind) {
    case ProductKind::All:
        return QStringLiteral("Все");
    case ProductKind::Finished:
        return QStringLiteral("Готовая продукция");
    case ProductKind::Blanks:
        return QStringLiteral("Заготовки");
    }
    return {};
}

template <class T, std::size_t N>
std::optional<T> lookUp(const std::pair<const char*, T> (&names)[N], const QString& text) {
    for (const auto& [name, value] : names)
        if (text == QLatin1String(name))
            return value;
    return std::nullopt;
}

template <class T, std::size_t N>
QString choices(const std::pair<const char*, T> (&names)[N]) {
    QStringList list;
    for (const auto& entry : names)
        list.append(QString::fromLatin1(entry.first));
    return list.join(u'|');
}

// "--name=value" split at the first "="; an option without "=" has an empty value.
std::pair<QString, QString> split(const QString& option) {
    const qsizetype equals = option.indexOf(u'=');
    if (equals < 0)
        return {option, QString()};
    return {option.left(equals), option.mid(equals + 1)};
}

std::optional<QDate> isoDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

ParsedRequest refused(const QString& error) { return {std::nullopt, error}; }

}  // namespace

bool asksForHeadlessReport(const QStringList& options) {
    for (const QString& option : options)
        if (split(option).first == QLatin1String("--report"))
            return true;
    return false;
}

ParsedRequest parseHeadlessRequest(const QStringList& options, const QDate& today) {
    HeadlessRequest request;
    bool haveReport = false;
    std::optional<QDate> from;
    std::optional<QDate> to;
    for (const QString& option : options) {
        const auto [name, value] = split(option);
        if (name == QLatin1String("--settings"))
            continue;
        if (name == QLatin1String("--report")) {
            const std::optional<ReportAction> report = lookUp(kReportNames, value);
            if (!report)
                return refused(QStringLiteral("Неизвестный отчет \"%1\"; допустимы: %2.")
                                   .arg(value, choices(kReportNames)));
            request.report = *report;
            haveReport = true;
        } else if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            const std::optional<QDate> date = isoDate(value);
            if (!date)
                return refused(QStringLiteral("Неверная дата %1=\"%2\"; нужна дата ГГГГ-ММ-ДД.").arg(name, value));
            (name == QLatin1String("--from") ? from : to) = date;
        } else if (name == QLatin1String("--kind")) {
            const std::optional<ProductKind> kind = lookUp(kKindNames, value);
            if (!kind)
                return refused(QStringLiteral("Неизвестный вид продукции \"%1\"; допустимы: %2.")
                                   .arg(value, choices(kKindNames)));
            request.kind = kind;
        } else if (name == QLatin1String("--out")) {
            request.out = value;
        } else {
            return refused(QStringLiteral("Неизвестный параметр %1.").arg(name));
        }
    }
    if (!haveReport)
        return refused(QStringLiteral("Не указан отчет: --report=%1.").arg(choices(kReportNames)));
    if (from.has_value() != to.has_value())
        return refused(QStringLiteral("Укажите обе даты периода: --from и --to."));
    if (from && *from > *to)
        return refused(QStringLiteral("Дата \"с\" позже даты \"по\"."));
    if (request.out.isEmpty())
        return refused(QStringLiteral("Не указан файл отчета: --out=ФАЙЛ."));
    if (from) {
        request.from = *from;
        request.to = *to;
    } else {
        const journal::Period lastMonth = journal::previousMonth(today);
        request.from = lastMonth.from;
        request.to = lastMonth.to;
    }
    return {request, QString()};
}

std::optional<ProductKind> effectiveKind(app::Role role, const std::optional<ProductKind>& asked, QString* error) {
    const std::optional<ProductKind> fixed = fixedKindOf(role);
    if (!fixed)
        return asked.value_or(ProductKind::All);
    if (asked && *asked != *fixed) {
        if (error)
            *error = QStringLiteral("Вид продукции по этому коду доступа только \"%1\".").arg(kindCaption(*fixed));
        return std::nullopt;
    }
    return fixed;
}

}  // namespace reports
