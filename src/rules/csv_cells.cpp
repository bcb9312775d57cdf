#include "rules/csv_cells.h"

#include <QRegularExpression>

namespace csv {

namespace {

// What a spreadsheet reads as the start of a formula.
bool startsLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

// Digits with an optional minus and one decimal separator: nothing a spreadsheet
// could evaluate.
bool isPlainNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+([.,][0-9]+)?$"));
    return number.match(text).hasMatch();
}

QString quotedWhereNeeded(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

QString cell(const QString& value, Cell kind) {
    if (kind == Cell::Number && isPlainNumber(value))
        return value;
    return quotedWhereNeeded(startsLikeFormula(value) ? u'\'' + value : value);
}

QString line(const QStringList& values, const QList<Cell>& kinds) {
    QStringList cells;
    for (qsizetype c = 0; c < values.size(); ++c)
        cells.append(cell(values[c], kinds.value(c, Cell::Text)));
    return cells.join(u';') + QStringLiteral("\r\n");
}

}  // namespace csv
