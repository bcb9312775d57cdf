/*
 * Reads a whole workbook in the constructor and answers the tests' questions from memory
 * afterwards. Shared strings and cell styles are read first, because a worksheet's cells name them
 * only by index; readSheet then resolves those indexes as it streams through the sheet's XML. The
 * first failure stays in error_ and ends the loop over the sheets, after which sheets_ and
 * sheetNames_ are emptied. The lookups take 1-based numbers and answer a sheet or cell that isn't
 * there with a default value.
 */
#include "xlsx_reader.h"
#include "zip_entries.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QXmlStreamReader>


namespace testing {

namespace {

// "BC12" → (12, 55)
QPair<int, int> cellAddress(QStringView reference) {
    // The letters count in base 26 without a zero: A is 1 and Z is 26, so "BC" gives 2 * 26 + 3 =
    // 55.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
    // An empty reference gives (0, 0), which lies outside the 1-based range.
    return {reference.mid(i).toInt(), column};
}

// The file format's numbers are xsd:double in the C form ("0.7", "4.8", "1E-3"); a
// strict reader refuses "0,7", as Excel does.
bool isFormatNumber(QStringView text) {
    bool ok = false;
    // The C locale takes a comma for a group separator, so "1,234" would convert to 1234. The
    // separate test for a comma is what refuses it.
    QLocale::c().toDouble(text, &ok);
    return ok && !text.contains(u',');
}

// Cells refer to these strings by position, so an item without text is appended too; leaving it
// out would shift the strings after it.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader r(xml);
    QString current;
    bool inItem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inItem) {
            // Formatted text is split into several runs with a "t" each, so the pieces are joined
            // until the item ends.
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"si") {
            strings.append(current);
            inItem = false;
        }
    }
    return strings;
}

// (bold, text format) of each cell style, by style index.
QList<QPair<bool, bool>> cellLooks(const QByteArray& xml) {
    // Built-in formats have no numFmt element in the styles, so 49, the built-in "@", has to be in
    // the set from the start.
    QSet<int> textFormats{49};
    QList<bool> boldFonts;
    QList<QPair<bool, bool>> looks;
    QXmlStreamReader r(xml);
    // "font" and "xf" elements also occur in other parts of the styles, such as dxfs and
    // cellStyleXfs. Collecting those as well would shift the indexes that fontId and a cell's "s"
    // refer to.
    bool inFonts = false, inCellXfs = false, inFont = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (name == u"numFmt" && r.attributes().value(QLatin1String("formatCode")) == u"@")
                textFormats.insert(r.attributes().value(QLatin1String("numFmtId")).toInt());
            else if (name == u"fonts")
                inFonts = true;
            else if (name == u"font" && inFonts) {
                inFont = true;
                // A font is entered as not bold and changed when its "b" element comes. A bare "b"
                // has an empty val and means bold; val="0" switches it off.
                boldFonts.append(false);
            } else if (name == u"b" && inFont)
                boldFonts.last() = r.attributes().value(QLatin1String("val")) != u"0";
            else if (name == u"cellXfs")
                inCellXfs = true;
            else if (name == u"xf" && inCellXfs) {
                const int font = r.attributes().value(QLatin1String("fontId")).toInt();
                const int format = r.attributes().value(QLatin1String("numFmtId")).toInt();
                // This relies on the order of the styles part, where number formats and fonts
                // stand before cellXfs. A fontId beyond the list counts as not bold.
                looks.append({font < boldFonts.size() && boldFonts[font], textFormats.contains(format)});
            }
        } else if (r.isEndElement()) {
            const auto name = r.name();
            if (name == u"fonts")
                inFonts = false;
            else if (name == u"font")
                inFont = false;
            else if (name == u"cellXfs")
                inCellXfs = false;
        }
    }
    return looks;
}

}  // namespace

XlsxBook::XlsxBook(const QString& path) : path_(path) {
    if (!QFileInfo::exists(path)) {
        error_ = QStringLiteral("no file %1").arg(path);
        return;
    }
    const QByteArray workbook = entry(QStringLiteral("xl/workbook.xml"), true);
    if (!ok())
        return;
    // Strings and styles may be absent: the tables are then empty, and the cells have no shared
    // text, bold or text format.
    const QStringList strings = sharedStrings(entry(QStringLiteral("xl/sharedStrings.xml"), false));
    const auto looks = cellLooks(entry(QStringLiteral("xl/styles.xml"), false));

    QXmlStreamReader r(workbook);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"sheet")
            sheetNames_.append(r.attributes().value(QLatin1String("name")).toString());
    }
    QXmlStreamReader properties(entry(QStringLiteral("docProps/core.xml"), false));
    while (!properties.atEnd())
        if (properties.readNext() == QXmlStreamReader::StartElement && properties.name() == u"title")
            title_ = properties.readElementText();
    // The writer stores sheet n as xl/worksheets/sheet<n>.xml.
    for (int n = 1; n <= sheetNames_.size() && ok(); ++n) {
        // Sheets are appended in the order of sheetNames_, so sheet n is at index n - 1 in both
        // lists.
        Sheet sheet;
        readSheet(entry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), true), strings, looks, sheet);
        sheets_.append(sheet);
    }
    if (!ok()) {
        sheets_.clear();
        sheetNames_.clear();
    }
}

// An empty entry is treated like a missing one. A required entry sets error_ unless an earlier
// error stands there; for an optional one the reason is dropped.
QByteArray XlsxBook::entry(const QString& name, bool required) {
    QString why;
    const QByteArray out = zipEntry(path_, name, &why);
    if (out.isEmpty()) {
        if (required && error_.isEmpty())
            error_ = QStringLiteral("%1: no readable %2 (%3)").arg(path_, name, why);
        return {};
    }
    return out;
}

// A cell is put together over several XML events: its start tag sets address, type and looks, the
// elements inside add the value, and its end tag stores it.
void XlsxBook::readSheet(const QByteArray& xml, const QStringList& strings, const QList<QPair<bool, bool>>& looks,
                         Sheet& sheet) {
    QXmlStreamReader r(xml);
    QPair<int, int> address;
    QString type;
    XlsxCell cell;
    // Only the first refusal is kept; the sheet is still read to its end.
    auto refuse = [&](const QString& what, QStringView value) {
        if (error_.isEmpty())
            error_ = QStringLiteral("%1: %2 \"%3\" is not a number of the file format").arg(path_, what, value);
    };
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            const auto attributes = r.attributes();
            if (name == u"col" || name == u"pageMargins" || name == u"sheetFormatPr") {
                // The two custom flags are booleans and may be written "true", so they are exempt
                // from the number check.
                for (const auto& attribute : attributes)
                    if (attribute.name() != u"customHeight" && attribute.name() != u"customWidth"
                        && !isFormatNumber(attribute.value()))
                        refuse(name.toString() + u'@' + attribute.name().toString(), attribute.value());
            }
            if (name == u"col") {
                const int first = attributes.value(QLatin1String("min")).toInt();
                const int last = attributes.value(QLatin1String("max")).toInt();
                // One element covers a span of columns: min 2 and max 4 set the widths of 2, 3 and
                // 4. A span up to the sheet's last column is cut after 1000 columns.
                for (int c = first; c <= last && c - first < 1000; ++c)
                    sheet.widths[c] = attributes.value(QLatin1String("width")).toDouble();
            } else if (name == u"c") {
                address = cellAddress(attributes.value(QLatin1String("r")));
                type = attributes.value(QLatin1String("t")).toString();
                cell = XlsxCell{};
                cell.exists = true;
                // A cell without "s" gets 0, the first style.
                const int style = attributes.value(QLatin1String("s")).toInt();
                if (style < looks.size()) {
                    cell.bold = looks[style].first;
                    cell.textFormat = looks[style].second;
                }
            } else if (name == u"v") {
                const QString value = r.readElementText();
                // value() gives an empty text for an index outside the table.
                if (type == u"s")
                    cell.text = strings.value(value.toInt());
                else {
                    cell.text = value;
                    // Without a type the format means a number; other types, such as "str" or "b",
                    // keep their raw text.
                    cell.number = type.isEmpty() || type == u"n";
                    if (cell.number && !isFormatNumber(value))
                        refuse(QStringLiteral("cell %1:%2").arg(address.first).arg(address.second), value);
                }
            } else if (name == u"t" && type == u"inlineStr") {
                cell.text += r.readElementText();
            }
        } else if (r.isEndElement() && r.name() == u"c") {
            // Stored at the end tag, so a cell that has a style but no value is kept too, with
            // exists set.
            sheet.cells.insert(address, cell);
        }
    }
    // Malformed or truncated XML also ends the loop, so it has to be told apart from a normal end
    // here.
    if (r.hasError() && error_.isEmpty())
        error_ = QStringLiteral("%1: %2").arg(path_, r.errorString());
}

XlsxCell XlsxBook::cell(int sheet, int row, int column) const {
    if (sheet < 1 || sheet > sheets_.size())
        return {};
    return sheets_[sheet - 1].cells.value({row, column});
}

// Gaps give empty texts, so the list has `columns` entries even for a row that isn't there.
QStringList XlsxBook::row(int sheet, int row, int columns) const {
    QStringList texts;
    for (int c = 1; c <= columns; ++c)
        texts.append(text(sheet, row, c));
    return texts;
}

int XlsxBook::lastRow(int sheet) const {
    if (sheet < 1 || sheet > sheets_.size() || sheets_[sheet - 1].cells.isEmpty())
        return 0;
    // The map is sorted by row first, so its last key has the highest row.
    return sheets_[sheet - 1].cells.lastKey().first;
}

int XlsxBook::lastColumn(int sheet) const {
    if (sheet < 1 || sheet > sheets_.size())
        return 0;
    // The last key needn't have the highest column: with cells (1, 5) and (2, 1) it is (2, 1), but
    // the answer is 5. So the keys are all scanned.
    int last = 0;
    for (auto it = sheets_[sheet - 1].cells.keyBegin(); it != sheets_[sheet - 1].cells.keyEnd(); ++it)
        last = std::max(last, it->second);
    return last;
}

double XlsxBook::columnWidth(int sheet, int column) const {
    if (sheet < 1 || sheet > sheets_.size())
        return 0;
    return sheets_[sheet - 1].widths.value(column);
}

}  // namespace testing
