#include "reports/excel_workbook.h"

#include "core/file_in_place.h"
#include "reports/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace excel {

// ---------------------------------------------------------------------------
// Texts and numbers

namespace {

// The user's locale as numbers are written and read with it. The system's locale
// (what QLocale() is unless the program set another) asks the system for every number
// it formats or reads, behind a lock, some microseconds each, which an export pays
// for every cell; the locale of the same name formats from Qt's own data, and stands
// in for it whenever it writes numbers with the same signs (a desktop whose settings
// change the separators keeps the system's).
QLocale numberLocaleOf(const QLocale& user) {
    const QLocale named(user.name());
    const bool sameSigns = named.decimalPoint() == user.decimalPoint() && named.groupSeparator() == user.groupSeparator()
        && named.zeroDigit() == user.zeroDigit() && named.negativeSign() == user.negativeSign()
        && named.positiveSign() == user.positiveSign() && named.exponential() == user.exponential();
    QLocale chosen = sameSigns ? named : user;
    chosen.setNumberOptions(user.numberOptions() | QLocale::OmitGroupSeparator);
    return chosen;
}

NumberFormat formatOf(const QLocale& user) {
    NumberFormat format;
    format.locale = numberLocaleOf(user);
    const QString point = format.locale.decimalPoint();
    const QString exponent = format.locale.exponential();
    format.plain = format.locale.zeroDigit() == QLatin1String("0") && format.locale.negativeSign() == QLatin1String("-")
        && format.locale.positiveSign() == QLatin1String("+")
        && (exponent == QLatin1String("e") || exponent == QLatin1String("E")) && point.size() == 1
        && point[0].unicode() < 128 && !point[0].isLetterOrNumber() && point[0] != u'-' && point[0] != u'+';
    format.point = format.plain ? point[0].unicode() : u'.';
    return format;
}

// Made again whenever the default locale changes.
const NumberFormat& numberFormat() {
    thread_local QLocale user = QLocale::c();
    thread_local NumberFormat format = formatOf(user);
    if (const QLocale now; !(now == user)) {
        user = now;
        format = formatOf(now);
    }
    return format;
}

// The text of a number with the point '.' as the locale's 'g' format writes it with
// 15 significant digits, found without the locale where that is plain: the number's
// shortest exact decimal has at most 15 significant digits (so no rounding is
// involved) and the format writes no exponent (1e-4 <= |value| < 1e15), or zero
// (which the format writes as "0", -0 too). Empty where it is not plain.
std::string plainNumberText(double value) {
    if (value == 0)
        return "0";
    if (!std::isfinite(value) || std::fabs(value) < 1e-4 || std::fabs(value) >= 1e15)
        return {};
    char digits[400];
    if (value == std::trunc(value)) {
        // A whole number below 1e15 (hours, counts): its digits, fewer than 16.
        const auto whole = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        return std::string(digits, whole.ptr);
    }
    const auto written = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (written.ec != std::errc())
        return {};
    std::string text(digits, written.ptr);
    std::size_t significant = 0;
    bool leading = true;
    for (const char c : text) {
        if (c < '0' || c > '9')
            continue;
        leading = leading && c == '0';
        if (!leading)
            ++significant;
    }
    return significant <= 15 ? text : std::string();
}

}  // namespace

QString numberText(double value) { return numberText(value, numberFormat()); }

NumberFormat currentNumberFormat() { return numberFormat(); }

QString numberText(double value, const NumberFormat& format) {
    if (format.plain) {
        std::string text = plainNumberText(value);
        if (!text.empty()) {
            QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
            shown.replace(u'.', QChar(format.point));
            return shown;
        }
    }
    return format.locale.toString(value, 'g', 15);
}

NumberReader::NumberReader() : format_(numberFormat()) {}

bool NumberReader::read(const QString& text, double* value) const {
    if (text.isEmpty())
        return false;
    if (format_.plain && text.size() < 64) {
        // A plain decimal ("-12", "4,8") reads back without the locale: it is a number
        // exactly when the number it reads as is written as this very text.
        char ascii[64];
        qsizetype length = 0;
        bool plain = true;
        for (qsizetype i = 0; i < text.size() && plain; ++i) {
            const char16_t c = text[i].unicode();
            if (c >= u'0' && c <= u'9')
                ascii[length++] = static_cast<char>(c);
            else if (c == u'-' && i == 0)
                ascii[length++] = '-';
            else if (c == format_.point)
                ascii[length++] = '.';
            else
                plain = false;
        }
        // The locale writes a number with its digits, signs, point and exponent, or
        // as "inf" or "nan": a text with any other character (a name, a mark) is none.
        if (!plain) {
            for (const QChar c : text)
                if (!(c.isDigit() && c.unicode() < 128) && !QStringLiteral("+-eEinfaINFA").contains(c)
                    && c.unicode() != format_.point)
                    return false;
        }
        double number = 0;
        if (plain && std::from_chars(ascii, ascii + length, number, std::chars_format::fixed).ptr == ascii + length) {
            const std::string written = plainNumberText(number);
            if (!written.empty()) {
                if (written != std::string_view(ascii, static_cast<std::size_t>(length)))
                    return false;
                if (value)
                    *value = number;
                return true;
            }
        }
    }
    bool ok = false;
    const double number = format_.locale.toDouble(text, &ok);
    if (!ok || format_.locale.toString(number, 'g', 15) != text)
        return false;
    if (value)
        *value = number;
    return true;
}

bool readsAsNumber(const QString& text, double* value) { return NumberReader().read(text, value); }

QString cellText(const QString& text) {
    if (text.size() <= maxCellText)
        return text;
    const QString note = QStringLiteral(" … [текст обрезан, всего символов: %1]").arg(text.size());
    qsizetype keep = maxCellText - note.size();
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + note;
}

QString Cell::shownText() const { return isNumber ? numberText(number) : text; }

void Cell::setNumber(double value, const NumberFormat& format) {
    const std::size_t length = format.plain ? plainNumberText(value).size() : 0;
    if (length > 0) {
        text.clear();
        isNumber = true;
        number = value == 0 ? 0.0 : value;  // as "0" reads back: no negative zero
        numberLength = static_cast<std::uint8_t>(length);
    } else {
        setText(numberText(value, format));
    }
}

namespace {

double widthOfLength(qsizetype length, bool bold) {
    // A bold face is about a tenth wider; the margin keeps the text clear of the grid line.
    const double width = static_cast<double>(length) * (bold ? 1.1 : 1.0) + 1.0;
    return std::min(width, 255.0);  // the widest column a sheet allows
}

}  // namespace

double cellWidth(const Cell& cell) {
    if (!cell.isNumber)
        return cell.text.isEmpty() ? 0 : textWidth(cell.text, cell.bold);
    // A number is set as one only where its text is the plain decimal, a character for
    // each of its characters.
    return widthOfLength(cell.numberLength, cell.bold);
}

double textWidth(const QString& text, bool bold) {
    qsizetype longest = 0;
    if (!text.contains(u'\n'))
        longest = text.size();
    else
        for (const auto line : QStringView(text).split(u'\n'))
            longest = std::max(longest, line.size());
    return widthOfLength(longest, bold);
}

// ---------------------------------------------------------------------------
// Sheets and workbooks

Sheet::Row* Sheet::findRow(int row) {
    if (lastRow_ != rows_.end() && lastRow_->first == row)
        return &lastRow_->second;
    if (previousRow_ != rows_.end() && previousRow_->first == row) {
        std::swap(lastRow_, previousRow_);
        return &lastRow_->second;
    }
    const auto it = rows_.find(row);
    if (it == rows_.end())
        return nullptr;
    previousRow_ = std::exchange(lastRow_, it);
    return &it->second;
}

Sheet::Slot* Sheet::findSlot(int row, int column) {
    Row* rowCells = findRow(row);
    return rowCells && column >= 1 && static_cast<std::size_t>(column) <= rowCells->size()
        ? &(*rowCells)[column - 1]
        : nullptr;
}

const Cell* Sheet::findCell(int row, int column) const {
    const auto it = rows_.find(row);
    if (it == rows_.end() || column < 1 || static_cast<std::size_t>(column) > it->second.size())
        return nullptr;
    const Slot& slot = it->second[column - 1];
    return slot.used ? &slot.cell : nullptr;
}

Cell& Sheet::cell(int row, int column) {
    if (static_cast<std::size_t>(column) > fits_.size())
        fits_.resize(column);
    fits_[column - 1].written.push_back(row);
    Row* found = findRow(row);
    if (!found) {
        previousRow_ = std::exchange(lastRow_, rows_.try_emplace(row).first);
        found = &lastRow_->second;
        found->reserve(fits_.size());  // as wide as the columns written so far
    }
    Row& rowCells = *found;
    if (static_cast<std::size_t>(column) > rowCells.size())
        rowCells.resize(column);
    Slot& slot = rowCells[column - 1];
    slot.used = true;
    return slot.cell;
}

void Sheet::autoFitColumn(int column) {
    if (static_cast<std::size_t>(column) > fits_.size())
        fits_.resize(column);
    ColumnFit& fit = fits_[column - 1];
    bool shortened = false;  // the widest text measured so far is narrower now
    const auto measure = [&](int row) {
        Slot* slot = findSlot(row, column);
        if (!slot)
            return;
        const double width = cellWidth(slot->cell);
        if (width < slot->measured && slot->measured == fit.widest)
            shortened = true;
        slot->measured = width;
        fit.widest = std::max(fit.widest, width);
    };
    for (int row : fit.writtenBefore)
        measure(row);
    for (int row : fit.written)
        measure(row);
    // The vectors swap rather than move, so their storage serves the next fits.
    std::swap(fit.writtenBefore, fit.written);
    fit.written.clear();
    if (shortened) {
        fit.widest = 0;
        for (const auto& [row, rowCells] : rows_)
            if (static_cast<std::size_t>(column) <= rowCells.size())
                fit.widest = std::max(fit.widest, rowCells[column - 1].measured);
    }
    if (fit.widest > 0 && fit.widest != fit.stored) {
        widths_[column] = fit.widest;
        fit.stored = fit.widest;
    }
}

double Sheet::columnWidth(int column) const {
    const auto it = widths_.find(column);
    return it == widths_.end() ? 0.0 : it->second;
}

Workbook::Workbook() { addSheet(); }

Sheet* Workbook::sheet(int number) {
    return number >= 1 && number <= sheetCount() ? sheets_[number - 1].get() : nullptr;
}

const Sheet* Workbook::sheet(int number) const {
    return number >= 1 && number <= sheetCount() ? sheets_[number - 1].get() : nullptr;
}

Sheet& Workbook::addSheet(const QString& name) {
    const QString sheetName = name.isEmpty() ? QStringLiteral("Лист%1").arg(sheetCount() + 1) : name;
    sheets_.push_back(std::make_unique<Sheet>(sheetName));
    return *sheets_.back();
}

namespace {

QString saveFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось сохранить книгу Excel \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

void Workbook::save(const QString& path) const {
    std::vector<const Sheet*> sheets;
    for (const auto& s : sheets_)
        sheets.push_back(s.get());
    const QString failure =
        app::writeFileInPlace(path, [&](QFile& file) { return writeXlsx(file, sheets, title_); });
    if (!failure.isEmpty())
        throw SaveError(saveFailure(path, failure));
}

}  // namespace excel
