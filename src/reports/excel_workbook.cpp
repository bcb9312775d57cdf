#include "reports/excel_workbook.h"

#include "core/file_in_place.h"
#include "reports/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace excel {

// ---------------------------------------------------------------------------
// Texts and numbers

QString numberText(double value) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

namespace {

// A whole number as numberText writes it ("0", "-12", up to 15 digits, no leading
// zero) in a locale of ASCII digits: known to read as a number without the round
// trip through the locale, which an export pays for every cell.
bool isPlainWholeNumber(const QString& text, double* value) {
    const QLocale locale;
    const bool asciiDigits = locale.zeroDigit() == QLatin1String("0") && locale.negativeSign() == QLatin1String("-");
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    if (!asciiDigits || digits < 1 || digits > 15 || (text[sign] == u'0' && (digits > 1 || sign)))
        return false;
    long long number = 0;
    for (qsizetype i = sign; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    if (value)
        *value = static_cast<double>(sign ? -number : number);
    return true;
}

}  // namespace

bool readsAsNumber(const QString& text, double* value) {
    if (text.isEmpty())
        return false;
    if (isPlainWholeNumber(text, value))
        return true;
    bool ok = false;
    const double number = QLocale().toDouble(text, &ok);
    if (!ok || numberText(number) != text)
        return false;
    if (value)
        *value = number;
    return true;
}

QString cellText(const QString& text) {
    if (text.size() <= maxCellText)
        return text;
    const QString note = QStringLiteral(" … [текст обрезан, всего символов: %1]").arg(text.size());
    qsizetype keep = maxCellText - note.size();
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + note;
}

double textWidth(const QString& text, bool bold) {
    qsizetype longest = 0;
    if (!text.contains(u'\n'))
        longest = text.size();
    else
        for (const auto line : QStringView(text).split(u'\n'))
            longest = std::max(longest, line.size());
    // A bold face is about a tenth wider; the margin keeps the text clear of the grid line.
    const double width = static_cast<double>(longest) * (bold ? 1.1 : 1.0) + 1.0;
    return std::min(width, 255.0);  // the widest column a sheet allows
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
        const double width = !slot->cell.text.isEmpty() ? textWidth(slot->cell.text, slot->cell.bold) : 0;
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
    if (fit.widest > 0)
        widths_[column] = fit.widest;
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
