/*
 * Turns sheets of cells into the XML parts of an .xlsx package and streams them one after another
 * into a zip. A first pass over the cells finds each sheet's range and whether any string will be
 * stored, because the parts that announce this come before the cells. The second pass writes the
 * cells and, on the way, collects the styles and shared strings they refer to by index. These two
 * tables are therefore written last, once no sheet can add to them. Each part is open for the
 * lifetime of one Part object, so scopes decide where an entry of the zip ends.
 */
#include "reports/xlsx_writer.h"

#include "reports/excel_workbook.h"
#include "reports/zip_writer.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <unordered_map>

namespace excel {

namespace {

// zlib's fastest level: the sheets deflate several times faster than at the default
// level 6, for a file about a quarter larger (the price list's 253 KB against 206 KB).
constexpr int kDeflateLevel = 1;
// What is gathered of a part before it goes to the deflater.
constexpr std::size_t kChunk = 1 << 16;

constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// One part of the package, gathered in chunks and deflated as it goes.
class Part {
public:
    // Opens the entry and puts the XML declaration first, so callers start with the root element.
    // The reserve goes past kChunk because the text is flushed only after an addition has crossed
    // that size.
    Part(ZipWriter& zip, const char* name) : zip_(zip) {
        zip_.begin(name);
        text_.reserve(kChunk + 1024);
        text_ += kXmlHead;
    }
    // Closing the entry is left to the end of the scope; the rest of the text must be flushed
    // before the entry ends. The next Part on the same zip may be made only after this one is
    // gone.
    ~Part() {
        flush();
        zip_.end();
    }
    // A copy would write the gathered text and end the entry a second time.
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    Part& operator<<(std::string_view text) {
        text_ += text;
        if (text_.size() >= kChunk)
            flush();
        return *this;
    }
    Part& operator<<(long long number) {
        // The longest value, a minus sign and 19 digits, takes 20 characters. to_chars adds no
        // terminating zero, so the length comes from its end pointer.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    // A number as the file format writes it: the shortest text that reads back as the
    // same double, with a point whatever the locale.
    Part& number(double value) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    // Text as element content or an attribute's value: the XML specials escaped, and
    // the control characters XML cannot hold written as the format's _xHHHH_.
    Part& escaped(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // Going byte by byte is right for UTF-8: all bytes of a multibyte character are 0x80 or
        // above, so none can be mistaken for a special.
        for (const char c : utf8) {
            switch (c) {
            case '&': text_ += "&amp;"; break;
            case '<': text_ += "&lt;"; break;
            case '>': text_ += "&gt;"; break;
            case '"': text_ += "&quot;"; break;
            default:
                // Without the cast, a signed char would make the bytes of Cyrillic letters
                // negative and send them into this branch. Tab and line feed pass through
                // unchanged; a carriage return, 0x0D, becomes _x000D_.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                    static constexpr char hex[] = "0123456789ABCDEF";
                    text_ += "_x00";
                    text_ += hex[(c >> 4) & 0xF];
                    text_ += hex[c & 0xF];
                    text_ += '_';
                } else {
                    text_ += c;
                }
            }
        }
        // Checked once per text, not per character, so a chunk may exceed kChunk by the length of
        // the last text.
        if (text_.size() >= kChunk)
            flush();
        return *this;
    }

private:
    void flush() {
        zip_.write(text_);
        text_.clear();
    }

    // Not owned; the ZipWriter must outlive the Part, whose destructor still uses it.
    ZipWriter& zip_;
    std::string text_;
};

// "A", "B", … "Z", "AA", … as a cell reference names the column (1-based).
std::string columnName(int column) {
    std::string name;
    // The digits run from 1 to 26 with no zero, hence the minus one before both the remainder and
    // the division. For 28, 27 % 26 = 1 gives B and 27 / 26 = 1 leaves A, so the name is AB; 26
    // gives Z and stops.
    for (; column > 0; column = (column - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
    return name;
}

// A column's width as the file stores it: the width in characters of the standard
// font (Calibri 11: 7 pixels a digit, 5 of padding) turned into whole pixels and back,
// as a spreadsheet application stores the width it was given.
double storedWidth(double width) {
    constexpr double digit = 7.0;
    constexpr double padding = 5.0;
    if (width <= 0)
        return 0;
    // Below one character the padding shrinks with the width; at 1 both formulas give 12 pixels. A
    // width of 10 is 70 + 5 = 75 pixels, and 75 / 7 cut down to whole 256ths is stored as
    // 10.7109375.
    const double pixels = width < 1 ? static_cast<std::uint16_t>(width * (digit + padding) + 0.5)
                                    : static_cast<std::uint16_t>(width * digit + 0.5) + padding;
    return static_cast<std::uint16_t>(pixels / digit * 256.0) / 256.0;
}

// XML readers may drop blanks at the edges of a text unless the element asks to keep them. The
// empty test comes first because front() and back() need at least one character.
bool preservesSpace(const QString& text) {
    const auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
    };
    return !text.isEmpty() && (isSpace(text.front()) || isSpace(text.back()));
}

// The cell styles in the order the cells first use them; style 0 is the plain cell.
class Styles {
public:
    int of(const Cell& cell) {
        // Bit 1 is bold and bit 2 the "@" format, so a look runs from 0 to 3 and indexes index_
        // directly.
        const int look = (cell.bold ? 1 : 0) | (cell.textFormat ? 2 : 0);
        if (look == 0)
            return 0;
        // Zero can mean "not seen yet" because style 0 belongs to the plain look, which has
        // returned above. The number is the size after the push: if the first styled cell is bold
        // and the next one "@", they get 1 and 2.
        if (index_[look] == 0) {
            looks_.push_back(look);
            index_[look] = static_cast<int>(looks_.size());
        }
        return index_[look];
    }

    // Call it after the last sheet is written: a look first met later would have a number in its
    // cell but no entry here.
    void write(ZipWriter& zip) const {
        bool anyText = false;
        for (int look : looks_)
            anyText = anyText || (look & 2);
        Part part(zip, "xl/styles.xml");
        part << "<styleSheet xmlns=\"" << kMainNs << "\">";
        // Custom number formats take ids from 164 up, the lower ones being reserved for built-in
        // formats. The entry is left out when no cell uses it.
        if (anyText)
            part << "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"@\"/></numFmts>";
        // The order is what the indexes below refer to: font 0 is regular, font 1 bold. The first
        // two fills, none and gray125, are expected by spreadsheet applications in these places.
        part << "<fonts count=\"2\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/>"
                "<family val=\"2\"/><scheme val=\"minor\"/></font><font><b/><sz val=\"11\"/><color rgb=\"FF000000\"/>"
                "<name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
                "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                "<cellXfs count=\""
             << static_cast<long long>(looks_.size() + 1)
             << "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
        // Follows the plain entry in the order of looks_, so the position of each entry equals the
        // number that of() gave out.
        for (int look : looks_) {
            const bool bold = look & 1;
            const bool text = look & 2;
            part << "<xf numFmtId=\"" << (text ? "164" : "0") << "\" fontId=\"" << (bold ? "1" : "0")
                 << "\" fillId=\"0\" borderId=\"0\" xfId=\"0\"" << (text ? " applyNumberFormat=\"1\"" : "")
                 << (bold ? " applyFont=\"1\"" : "") << "/>";
        }
        part << "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\""
                " defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
    }

private:
    std::array<int, 4> index_{};
    std::vector<int> looks_;
};

// The strings of all sheets, each stored once.
class SharedStrings {
public:
    int of(const QString& text) {
        // Counts uses, not distinct texts: the cells "a", "b", "a" get indexes 0, 1, 0 and leave a
        // count of 3 with a uniqueCount of 2.
        ++count_;
        // The size before the push is the index the new text will have. For a text already known
        // try_emplace changes nothing and returns the index it got first.
        const auto [it, added] = index_.try_emplace(text, static_cast<int>(strings_.size()));
        if (added)
            strings_.push_back(text);
        return it->second;
    }
    bool isEmpty() const { return strings_.empty(); }

    void write(ZipWriter& zip) const {
        Part part(zip, "xl/sharedStrings.xml");
        part << "<sst xmlns=\"" << kMainNs << "\" count=\"" << count_ << "\" uniqueCount=\""
             << static_cast<long long>(strings_.size()) << "\">";
        // Written in order of first use, since a cell names its string by position in this list.
        for (const QString& text : strings_) {
            part << (preservesSpace(text) ? "<si><t xml:space=\"preserve\">" : "<si><t>");
            part.escaped(text) << "</t></si>";
        }
        part << "</sst>";
    }

private:
    std::unordered_map<QString, int> index_;
    std::vector<QString> strings_;
    long long count_ = 0;
};

// What a sheet stores, found before its parts are written: the range of its cells
// (a text, or a look on an empty cell) and whether any is a string.
struct SheetPlan {
    // Rows and columns count from 1, so firstRow 0 marks a sheet with nothing to store.
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    bool hasStrings = false;
};

SheetPlan planOf(const Sheet& sheet, const NumberReader& numbers) {
    SheetPlan plan;
    sheet.forEachCell([&](int row, int column, const Cell& cell) {
        // The same cells are skipped here as in writeSheet; a difference would make the announced
        // range disagree with the cells written.
        if (cell.isEmpty() && !cell.bold && !cell.textFormat)
            return;
        if (plan.firstRow == 0) {
            plan.firstRow = row;
            plan.firstColumn = column;
            plan.lastColumn = column;
        }
        // Taken without a comparison, as forEachCell is relied on to go row by row downwards.
        // Columns need min and max, because a later row may start further left or reach further
        // right.
        plan.lastRow = row;
        plan.firstColumn = std::min(plan.firstColumn, column);
        plan.lastColumn = std::max(plan.lastColumn, column);
        // Must stay the opposite of isNumber in writeSheet. If the two differed, a string could be
        // stored without the shared strings part being written. After the first string is found,
        // the remaining texts are no longer parsed here.
        if (!plan.hasStrings && !cell.isEmpty())
            plan.hasStrings = cell.textFormat || (!cell.isNumber && !numbers.read(cell.text));
    });
    return plan;
}

// The number counts from 1 and gives the part its file name, which the content types and the
// relationships repeat. Styles and strings are shared by all sheets and grow as the cells are
// written.
void writeSheet(ZipWriter& zip, int number, const Sheet& sheet, const SheetPlan& extent, bool selected,
                const NumberReader& numbers, Styles& styles, SharedStrings& strings) {
    const std::string name = "xl/worksheets/sheet" + std::to_string(number) + ".xml";
    Part part(zip, name.c_str());
    part << "<worksheet xmlns=\"" << kMainNs << "\" xmlns:r=\"" << kRelNs << "\"><dimension ref=\"";
    // A sheet with nothing to store gets A1 as its range. A single cell is written as B2, not
    // B2:B2.
    if (extent.firstRow == 0)
        part << "A1";
    else {
        part << columnName(extent.firstColumn) << static_cast<long long>(extent.firstRow);
        if (extent.lastRow != extent.firstRow || extent.lastColumn != extent.firstColumn)
            part << ":" << columnName(extent.lastColumn) << static_cast<long long>(extent.lastRow);
    }
    part << "\"/><sheetViews><sheetView " << (selected ? "tabSelected=\"1\" " : "")
         << "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!sheet.columnWidths().empty()) {
        part << "<cols>";
        // A separate element for each column, so min and max are the same.
        for (const auto& [column, width] : sheet.columnWidths()) {
            part << "<col min=\"" << static_cast<long long>(column) << "\" max=\"" << static_cast<long long>(column)
                 << "\" width=\"";
            part.number(storedWidth(width)) << "\" customWidth=\"1\"/>";
        }
        part << "</cols>";
    }
    part << "<sheetData>";

    std::vector<std::string> names;  // column names, by column from 1, made as needed
    // Each column's letters are made once and reused in the later rows. Slot 0 stays unused, and
    // an empty string means not made yet. The reference holds until the next resize, so it is used
    // at once.
    const auto nameOf = [&](int column) -> const std::string& {
        if (static_cast<std::size_t>(column) >= names.size())
            names.resize(column + 1);
        if (names[column].empty())
            names[column] = columnName(column);
        return names[column];
    };
    // The row whose element is open, 0 for none. A row opens with its first stored cell, so rows
    // without one leave no element; this relies on the cells of a row coming together.
    int openRow = 0;
    sheet.forEachCell([&](int row, int column, const Cell& cell) {
        const int style = styles.of(cell);
        // A number set as one is stored as it is, a text when it reads as a number
        // (and in a cell of the "@" format, either as its text).
        double value = cell.number;
        // The "@" format wins over everything: "007" in such a cell stays a text. Otherwise a
        // successful read replaces value with the number parsed from the text.
        const bool isNumber =
            !cell.textFormat && (cell.isNumber || (!cell.text.isEmpty() && numbers.read(cell.text, &value)));
        if (cell.isEmpty() && style == 0)
            return;  // nothing to store
        if (row != openRow) {
            if (openRow != 0)
                part << "</row>";
            part << "<row r=\"" << static_cast<long long>(row) << "\">";
            openRow = row;
        }
        part << "<c r=\"" << nameOf(column) << static_cast<long long>(row) << "\"";
        if (style != 0)
            part << " s=\"" << static_cast<long long>(style) << "\"";
        // An empty cell reaches this point only with a style, and is stored as a reference with
        // that style and no value. In the string branch, a number in an "@" cell goes in as its
        // shown text.
        if (cell.isEmpty())
            part << "/>";
        else if (isNumber) {
            part << "><v>";
            part.number(value) << "</v></c>";
        } else
            part << " t=\"s\"><v>" << static_cast<long long>(strings.of(cell.isNumber ? cell.shownText() : cell.text))
                 << "</v></c>";
    });
    // Closes the last row, which no following row has closed.
    if (openRow != 0)
        part << "</row>";
    part << "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\""
            " footer=\"0.3\"/></worksheet>";
}

// The parts that say what the package holds, written before the sheets.
void writePackageParts(ZipWriter& zip, const std::vector<const Sheet*>& sheets, bool hasStrings) {
    const long long count = static_cast<long long>(sheets.size());
    {
        Part part(zip, "[Content_Types].xml");
        part << "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/docProps/app.xml\""
                " ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
                "<Override PartName=\"/docProps/core.xml\""
                " ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                "<Override PartName=\"/xl/styles.xml\""
                " ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                "<Override PartName=\"/xl/workbook.xml\""
                " ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
        for (long long n = 1; n <= count; ++n)
            part << "<Override PartName=\"/xl/worksheets/sheet" << n
                 << ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // Announced only when it will be written; otherwise the package would name a part it does
        // not contain.
        if (hasStrings)
            part << "<Override PartName=\"/xl/sharedStrings.xml\""
                    " ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
        part << "</Types>";
    }
    {
        Part part(zip, "_rels/.rels");
        part << "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\""
             << kRelNs
             << "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
                "metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                "<Relationship Id=\"rId3\" Type=\""
             << kRelNs << "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";
    }
    {
        Part part(zip, "xl/_rels/workbook.xml.rels");
        part << "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // Ids run through the sheets first, then the tables: with two sheets they are rId1 and
        // rId2, the styles rId3 and the strings rId4. The workbook part refers to its sheets by
        // these ids, so both loops must number alike.
        for (long long n = 1; n <= count; ++n)
            part << "<Relationship Id=\"rId" << n << "\" Type=\"" << kRelNs << "/worksheet\" Target=\"worksheets/sheet"
                 << n << ".xml\"/>";
        part << "<Relationship Id=\"rId" << count + 1 << "\" Type=\"" << kRelNs
             << "/styles\" Target=\"styles.xml\"/>";
        if (hasStrings)
            part << "<Relationship Id=\"rId" << count + 2 << "\" Type=\"" << kRelNs
                 << "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        part << "</Relationships>";
    }
}

// The workbook's own part and its properties, written after the sheets.
void writeWorkbookParts(ZipWriter& zip, const std::vector<const Sheet*>& sheets, const QString& title) {
    const long long count = static_cast<long long>(sheets.size());
    {
        Part part(zip, "docProps/app.xml");
        part << "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\""
                " xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
                "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
                "</vt:variant><vt:variant><vt:i4>"
             << count << "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"" << count
             << "\" baseType=\"lpstr\">";
        for (const Sheet* sheet : sheets)
        {
            part << "<vt:lpstr>";
            part.escaped(sheet->name()) << "</vt:lpstr>";
        }
        part << "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
                "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>"
                "<AppVersion>12.0000</AppVersion></Properties>";
    }
    {
        // Read once, so that the created and modified times are equal; it is UTC, as the final Z
        // states.
        const std::string now =
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
        Part part(zip, "docProps/core.xml");
        part << "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                " xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\""
                " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
        if (!title.isEmpty()) {
            part << "<dc:title>";
            part.escaped(title) << "</dc:title>";
        }
        part << "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
                "<dcterms:created xsi:type=\"dcterms:W3CDTF\">"
             << now << "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" << now
             << "</dcterms:modified></cp:coreProperties>";
    }
    {
        Part part(zip, "xl/workbook.xml");
        part << "<workbook xmlns=\"" << kMainNs << "\" xmlns:r=\"" << kRelNs
             << "\"><fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
                "<workbookPr/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\""
                " windowHeight=\"9660\"/></bookViews><sheets>";
        // The number n serves as sheetId and as the relationship id, and so leads from the visible
        // name to sheet n's part.
        for (long long n = 1; n <= count; ++n) {
            part << "<sheet name=\"";
            part.escaped(sheets[n - 1]->name()) << "\" sheetId=\"" << n << "\" r:id=\"rId" << n << "\"/>";
        }
        part << "</sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
    }
}

}  // namespace

QString sheetNameRefusal(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("у листа нет имени");
    // The length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > 31)
        return QStringLiteral("имя листа \"%1\" длиннее 31 знака").arg(name);
    // Name and character go in through one arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    for (const QChar c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            return QStringLiteral("в имени листа \"%1\" есть знак, недопустимый в имени листа: %2").arg(name, c);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("имя листа \"%1\" начинается или кончается апострофом").arg(name);
    return {};
}

QString writeXlsx(QIODevice& out, const std::vector<const Sheet*>& sheets, const QString& title) {
    // All names are checked before the ZipWriter is made, so a refused name leaves `out`
    // untouched. Names that differ only in case count as the same: "Лист" and "ЛИСТ" are refused.
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (const QString why = sheetNameRefusal(sheets[i]->name()); !why.isEmpty())
            return why;
        for (std::size_t j = 0; j < i; ++j)
            if (sheets[j]->name().compare(sheets[i]->name(), Qt::CaseInsensitive) == 0)
                return QStringLiteral("два листа с именем \"%1\"").arg(sheets[i]->name());
    }
    std::vector<SheetPlan> plans;
    bool hasStrings = false;
    // One reader serves both passes, so that a text is judged a number or a string the same way in
    // each.
    const NumberReader numbers;
    for (const Sheet* sheet : sheets) {
        plans.push_back(planOf(*sheet, numbers));
        hasStrings = hasStrings || plans.back().hasStrings;
    }
    // The parts in the order a spreadsheet application writes them.
    ZipWriter zip(out, kDeflateLevel);
    writePackageParts(zip, sheets, hasStrings);
    Styles styles;
    SharedStrings strings;
    // The first sheet is the selected one. File numbers start at 1, while the plans are indexed
    // from 0 alongside the sheets.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        writeSheet(zip, static_cast<int>(i) + 1, *sheets[i], plans[i], i == 0, numbers, styles, strings);
    writeWorkbookParts(zip, sheets, title);
    // Uses the flag from the first pass, the same one that decided whether the part was announced.
    if (hasStrings)
        strings.write(zip);
    styles.write(zip);
    return zip.finish();
}

}  // namespace excel
