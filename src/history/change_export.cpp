#include "history/change_export.h"

#include "core/message_box.h"
#include "core/file_in_place.h"
#include "history/change_lines.h"
#include "reports/excel_export.h"
#include "reports/export_progress.h"

#include <QFile>

namespace history {

namespace {

const QString kTitle = QStringLiteral("История изменений");

QStringList titles() {
    QStringList list;
    for (const LineColumn& column : lineColumns())
        list.append(column.title);
    return list;
}

QString csvField(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

void exportToExcel(const QList<QStringList>& lines, QAbstractButton* button) {
    ExportProgress progress(button);
    if (const Refusable<int> opened = ExcelOpen(QString(), kTitle); opened.value == -1)
        return msg::errors(opened.refusals);
    progress.start(static_cast<int>(lines.size()));
    ExcelSetVisible(false);
    const QStringList header = titles();
    for (int c = 0; c < header.size(); ++c)
        ExcelWriteCellFormatted(1, c + 1, 1, header[c], true, lines.isEmpty(), true);
    for (int r = 0; r < lines.size(); ++r) {
        // Every value is text: a row number or a time stays as shown. The columns are
        // fitted once, with the last line.
        const bool last = r == lines.size() - 1;
        for (int c = 0; c < lines[r].size(); ++c)
            ExcelWriteCellFormatted(1, c + 1, r + 2, lines[r][c], true, last, false);
        progress.rowWritten();
    }
    ExcelSetVisible(true);
}

QByteArray csvText(const QList<QStringList>& lines) {
    QByteArray text("\xEF\xBB\xBF");
    auto append = [&text](const QStringList& fields) {
        QStringList quoted;
        for (const QString& field : fields)
            quoted.append(csvField(field));
        text += quoted.join(u';').toUtf8() + "\r\n";
    };
    append(titles());
    for (const QStringList& line : lines)
        append(line);
    return text;
}

QString writeCsv(const QList<QStringList>& lines, const QString& path) {
    const QByteArray text = csvText(lines);
    return app::writeFileInPlace(path, [&text](QFile& file) {
        return file.write(text) == text.size() ? QString() : file.errorString();
    });
}

}  // namespace history
