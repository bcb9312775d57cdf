/*
 * Turns command-line options into a checked report request, or into the one message that says why
 * not. asksForHeadlessReport tells whether a report is wanted at all; parseHeadlessRequest then
 * reads each option through the small parsers above it and checks the combination once the loop is
 * over. effectiveKind is a separate step, since the product kind also depends on the role. Nothing
 * is shown or thrown here: errors travel back in the returned value.
 */
#include "reports/headless_options.h"

#include "rules/journal_rules.h"

#include <QRegularExpression>

#include <utility>

namespace reports {

namespace {

// The one list of accepted --kind values: lookUp reads it and choices prints it in the refusal, so
// a row added here reaches both.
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

// The match is exact and case-sensitive: "blanks" is found, "Blanks" gives nullopt.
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

QString reportChoices() {
    QStringList list;
    for (const PeriodReportEntry& entry : periodReports())
        list.append(entry.headlessName);
    return list.join(u'|');
}

// "--name=value" split at the first "="; an option without "=" has an empty value.
std::pair<QString, QString> split(const QString& option) {
    // Cutting at the first "=" keeps later ones in the value: "--out=a=b.pdf" gives "--out" and
    // "a=b.pdf".
    const qsizetype equals = option.indexOf(u'=');
    if (equals < 0)
        return {option, QString()};
    return {option.left(equals), option.mid(equals + 1)};
}

// The pattern fixes the written form and QDate then checks the calendar: "2024-2-3" fails the
// first test, "2024-02-30" the second.
std::optional<QDate> isoDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// "YYYY-MM": the month from its first day to the first day of the next.
std::optional<journal::Period> isoMonth(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern lets "2024-13" through; the invalid QDate built from it is what rejects it.
    const QDate first(match.captured(1).toInt(), match.captured(2).toInt(), 1);
    if (!first.isValid())
        return std::nullopt;
    return journal::Period{first, first.addMonths(1)};
}

// The endings a report's file may have: a report that cron writes into a file named
// for another kind would be found unreadable only when somebody opens it.
QStringList fileEndings(PeriodReportEntry::Output output) {
    switch (output) {
    case PeriodReportEntry::Output::Printed:
        return {QStringLiteral(".pdf")};
    case PeriodReportEntry::Output::Workbook:
        return {QStringLiteral(".xlsx")};
    case PeriodReportEntry::Output::ChangeLog:
        return {QStringLiteral(".pdf"), QStringLiteral(".csv")};
    }
    return {};
}

// Case does not matter, so "r.PDF" passes, and the size test refuses a value that is nothing but
// the ending, such as ".pdf".
bool endsInOneOf(const QString& file, const QStringList& endings) {
    for (const QString& ending : endings)
        if (file.endsWith(ending, Qt::CaseInsensitive) && file.size() > ending.size())
            return true;
    return false;
}

ParsedRequest refused(const QString& error) { return {std::nullopt, error}; }

}  // namespace

bool asksForHeadlessReport(const QStringList& options) {
    for (const QString& option : options)
        if (split(option).first == QLatin1String("--report"))
            return true;
    return false;
}

// The first option that cannot be read ends the parse with its message. When an option is repeated
// with valid values, the last one wins.
ParsedRequest parseHeadlessRequest(const QStringList& options, const QDate& today) {
    HeadlessRequest request;
    bool haveReport = false;
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<journal::Period> month;
    for (const QString& option : options) {
        const auto [name, value] = split(option);
        // Accepted but not used for the request; without this branch it would be refused below as
        // unknown.
        if (name == QLatin1String("--settings"))
            continue;
        if (name == QLatin1String("--report")) {
            const PeriodReportEntry* report = periodReportNamed(value);
            if (!report)
                return refused(QStringLiteral("Неизвестный отчет \"%1\"; допустимы: %2.")
                                   .arg(value, reportChoices()));
            request.report = report->action;
            haveReport = true;
        } else if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
            const std::optional<QDate> date = isoDate(value);
            if (!date)
                return refused(QStringLiteral("Неверная дата %1=\"%2\"; нужна дата ГГГГ-ММ-ДД.").arg(name, value));
            (name == QLatin1String("--from") ? from : to) = date;
        } else if (name == QLatin1String("--month")) {
            month = isoMonth(value);
            if (!month)
                return refused(QStringLiteral("Неверный месяц --month=\"%1\"; нужен месяц ГГГГ-ММ.").arg(value));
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
    // These checks wait until all options are read, so the order on the command line makes no
    // difference.
    if (!haveReport)
        return refused(QStringLiteral("Не указан отчет: --report=%1.").arg(reportChoices()));
    if (month && (from || to))
        return refused(QStringLiteral("Укажите период одним способом: --month или --from и --to."));
    if (from.has_value() != to.has_value())
        return refused(QStringLiteral("Укажите обе даты периода: --from и --to."));
    // Both dates are present here because the check above refused a lone one, so reading *to is
    // valid. Equal dates pass.
    if (from && *from > *to)
        return refused(QStringLiteral("Дата \"с\" позже даты \"по\"."));
    if (request.out.isEmpty())
        return refused(QStringLiteral("Не указан файл отчета: --out=ФАЙЛ."));
    // Must follow the haveReport check: until a report is named, request.report holds no choice of
    // the user's to look up.
    if (const QStringList endings = fileEndings(periodReport(request.report).output);
        !endsInOneOf(request.out, endings))
        return refused(QStringLiteral("Файл отчета \"%1\" должен оканчиваться на %2.")
                           .arg(request.out, endings.join(QStringLiteral(" или "))));
    if (month) {
        request.from = month->from;
        request.to = month->to;
    } else if (from) {
        request.from = *from;
        request.to = *to;
    } else {
        // The default period is derived from the today passed in, not from the clock, so the same
        // arguments give the same period.
        const journal::Period lastMonth = journal::previousMonth(today);
        request.from = lastMonth.from;
        request.to = lastMonth.to;
    }
    return {request, QString()};
}

// A role with a fixed kind gets that kind even when none was asked for; any other role gets what
// it asked for, or All.
Refusable<std::optional<ProductKind>> effectiveKind(roles::Role role, const std::optional<ProductKind>& asked) {
    const std::optional<ProductKind> fixed = fixedKindOf(role);
    if (!fixed)
        return {asked.value_or(ProductKind::All)};
    // Asking for the very kind the role is fixed to is no conflict. A different one is refused
    // rather than silently replaced, so the report never covers another kind than the one
    // requested.
    if (asked && *asked != *fixed)
        return {std::nullopt,
                {QStringLiteral("Вид продукции по этому коду доступа только \"%1\".").arg(kindCaption(*fixed))}};
    return {fixed};
}

}  // namespace reports
