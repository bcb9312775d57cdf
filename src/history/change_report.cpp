/*
 * Lays the change log out for print and writes it to a file. reportRows flattens the changes into
 * rows that repeat the change's own fields, and changeReport groups the rows by id, so that those
 * fields form a heading over the lines of the changed columns. The two meet in the field names of
 * kFields. The window combines them for its preview, while writeChangeReport reads the log itself
 * and writes a CSV or a PDF.
 */
#include "history/change_report.h"

#include "core/file_in_place.h"
#include "history/change_export.h"
#include "history/change_lines.h"
#include "history/change_words.h"
#include "reports/report_engine/report_painter.h"
#include "reports/report_texts.h"

namespace history {

namespace {

// In millimetres: 297 less the two margins of 10 set in changeReport, so a change of the margins
// must change this too.
constexpr double kPageWidth = 277;   // A4 landscape less the margins
constexpr double kLine = 5;

const QString kTitleText = QStringLiteral("История изменений за период с ");

QFont bodyFont(bool bold = false) { return report::font(QStringLiteral("Arial"), 8, bold); }

// Where one field is printed. The field must be one of kFields, from which the rows take their
// names.
struct Place {
    const char* field;
    double left;
    double width;
};

// The change's own line (the group header) and its columns' lines (the detail).
constexpr Place kChangePlaces[] = {
    {"moment", 0, 42}, {"user", 42, 26}, {"session", 68, 48}, {"table", 116, 20},
    {"action", 136, 20}, {"row", 156, 12}, {"subject", 168, 109},
};
// Each place begins where the one before it ends: 20+40 = 60, 60+105 = 165, and 165+112 = 277
// fills the page width. The change's own places above end there too, at 168+109.
constexpr Place kColumnPlaces[] = {{"caption", 20, 40}, {"before", 60, 105}, {"after", 165, 112}};

// The order is that of the values appended in reportRows: eight of the change, then three of the
// column.
const QStringList kFields = {QStringLiteral("id"),      QStringLiteral("moment"), QStringLiteral("user"),
                             QStringLiteral("session"), QStringLiteral("table"),  QStringLiteral("action"),
                             QStringLiteral("row"),     QStringLiteral("subject"), QStringLiteral("caption"),
                             QStringLiteral("before"),  QStringLiteral("after")};

}  // namespace

// The rows of one change are added in one run and share its id, which keeps them together as one
// group.
std::unique_ptr<report::RowList> reportRows(const std::vector<Change>& changes, const FloorNames& names) {
    auto rows = std::make_unique<report::RowList>(kFields, QList<QVariantList>{});
    for (const Change& change : changes) {
        const QStringList line = lineOf(change, names);
        // line[7], all changes joined in one text, is left out because the columns get rows of
        // their own.
        const QVariantList head{change.id, line[0], line[1], line[2], line[3], line[4], line[5], line[6]};
        const QList<ColumnChange> columns = columnChanges(change, names);
        // A change with no column to show still gets one row, or its heading would be missing from
        // the report.
        if (columns.isEmpty())
            rows->append(head + QVariantList{QString(), QString(), QString()});
        for (const ColumnChange& column : columns) {
            const QString before = column.hasBefore ? column.before : QString();
            // The arrow stands just where there is an old value to lead from: a change from 5 to 7
            // prints "5" and "→ 7", an inserted 7 prints "7".
            const QString after = column.hasAfter ? (column.hasBefore ? QStringLiteral("→ ") : QString()) + column.after
                                                  : QString();
            rows->append(head + QVariantList{column.caption, before, after});
        }
    }
    return rows;
}

// Returns the layout without data; the caller has to call setRows before showing or preparing it.
report::Report changeReport(const QDate& from, const QDate& to) {
    report::Report rep;
    rep.page.orientation = report::Orientation::Landscape;
    rep.page.margins = {10, 10, 10, 10};
    rep.page.font = bodyFont();
    rep.page.zoom = report::Zoom::PageWidth;

    report::Band title(QStringLiteral("Title"), 14);
    title.filled(QColor(244, 244, 244));
    title.add(report::Item::label({0, 1, kPageWidth, 6}, reports::reportTitle(kTitleText, from, to))
                  .named(QStringLiteral("Title"))
                  .withFont(report::font(QStringLiteral("Arial"), 10, true)));
    const QStringList captions = {QStringLiteral("Когда"),   QStringLiteral("Пользователь"),
                                  QStringLiteral("Роль, рабочее место"), QStringLiteral("Таблица"),
                                  QStringLiteral("Действие"), QStringLiteral("№"),
                                  QStringLiteral("Рабочий, операция")};
    // The captions are matched to kChangePlaces by index, so the two lists must keep the same
    // order, and there must be no more captions than places.
    for (int i = 0; i < captions.size(); ++i)
        title.add(report::Item::label({kChangePlaces[i].left, 8, kChangePlaces[i].width, 6}, captions[i])
                      .named(QStringLiteral("Caption%1").arg(i))
                      .withFont(bodyFont(true)));
    rep.header = {title};
    rep.headerOnEveryPage = true;

    report::Group change;
    change.name = QStringLiteral("Change");
    change.field = QStringLiteral("id");
    // One unit higher than a line: the fields start at 0.5 and are 5 high, which leaves 0.5 above
    // them, below the dotted edge, and 0.5 underneath.
    report::Band head(QStringLiteral("ChangeHead"), kLine + 1);
    head.framed(Qt::TopEdge, report::Pen::dotted(Qt::gray));
    for (const Place& p : kChangePlaces)
        head.add(report::Item::field({p.left, 0.5, p.width, kLine}, QLatin1String(p.field))
                     .named(QLatin1String(p.field))
                     .withFont(bodyFont(true)));
    change.header = {head};
    rep.groups = {change};

    report::Band column(QStringLiteral("Column"), kLine);
    for (const Place& p : kColumnPlaces)
        column.add(report::Item::field({p.left, 0, p.width, kLine}, QLatin1String(p.field))
                       .named(QLatin1String(p.field))
                       .withFont(bodyFont()));
    rep.detail = {column};

    rep.pageFooter = report::Band(QStringLiteral("PageFooter"), 6);
    rep.pageFooter.add(report::Item::pageNumber({kPageWidth - 30, 0, 30, 6})
                           .named(QStringLiteral("PageNumber"))
                           .aligned(Qt::AlignRight | Qt::AlignVCenter));
    return rep;
}

bool writeChangeReport(Connection& connection, const ChangeFilter& filter, const QString& out, QTextStream& errors) {
    const std::vector<Change> changes = readChanges(connection, filter);
    const FloorNames names = readFloorNames(connection);
    QString why;
    // The ending is compared without case, so "log.CSV" is a text file as well.
    if (out.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        QList<QStringList> lines;
        for (const Change& change : changes)
            lines.append(lineOf(change, names));
        why = writeCsv(lines, out);
    } else {
        // Held in a variable of its own because the report refers to the rows while prepare()
        // runs.
        const std::unique_ptr<report::RowList> rows = reportRows(changes, names);
        report::Report rep = changeReport(filter.from, filter.to);
        rep.setRows(rows.get());
        const report::Document document = rep.prepare();
        // The inner function returns an empty text on success and the reason on failure, and so
        // does writeCsv for this purpose: `why` is tested once for both.
        why = app::writeInPlace(out, [&](const QString& path) {
            return report::savePdf(document, path, QStringLiteral("История изменений")) ? QString()
                                                                                         : QStringLiteral("файл не записан");
        });
    }
    if (!why.isEmpty()) {
        // Both texts go into one arg() call, so a percent sign with a digit in the file name is
        // not taken for a placeholder.
        errors << QStringLiteral("Не удалось записать отчет в файл %1: %2.").arg(out, why) << Qt::endl;
        return false;
    }
    return true;
}

}  // namespace history
