#include "reports/excel_export.h"

#include "core/message_box.h"
#include "core/settings.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace excel {

namespace {

const QString writeFailedCaption = QStringLiteral("Ошибка Microsoft Excel");
const QString noSheetCaption = QStringLiteral("Ошибочный номер листа Microsoft Excel");

// The running "application": where it saves, and the workbook it holds.
struct Application {
    QString folder;
    std::unique_ptr<Workbook> workbook;
    QString title;
    QString fileName;   // the name asked for when opening; empty = made up at the first save
    QString savedFile;  // where it was last saved
    bool changed = false;
    bool visible = false;
    // The user's locale as numbers are written, taken when the workbook is opened:
    // asking for it again at every number cost as much as writing the number.
    NumberFormat numbers = currentNumberFormat();
};

std::unique_ptr<Application>& application() {
    static std::unique_ptr<Application> app;
    return app;
}

// The application can start when its folder exists and takes new files (tried with
// a real file, since permissions alone do not tell, e.g. for the superuser or on a
// read-only mount).
std::unique_ptr<Application> start() {
    auto app = std::make_unique<Application>();
    app->folder = exportFolder();
    if (app->folder.isEmpty() || !QDir().mkpath(app->folder))
        return nullptr;
    QTemporaryFile probe(app->folder + QStringLiteral("/.~probe-XXXXXX"));
    if (!probe.open())
        return nullptr;
    return app;
}

bool openWorkbook(Application& app, const QString& fileName) {
    if (!fileName.isEmpty()) {
        const QFileInfo file(QDir(app.folder), fileName);
        if (file.exists() || !file.absoluteDir().exists())
            return false;
        app.fileName = file.absoluteFilePath();
    }
    app.workbook = std::make_unique<Workbook>();
    return true;
}

// "<title> 2026-12-20 10-15-03.xlsx", with " (2)" and so on when two exports share a second.
QString newFileName(const Application& app) {
    QString title = app.title.isEmpty() ? QStringLiteral("Книга") : app.title;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : title)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = u'_';
    const QString base = title + u' ' + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QDir folder(app.folder);
    QString name = base + QStringLiteral(".xlsx");
    for (int n = 2; folder.exists(name); ++n)
        name = QStringLiteral("%1 (%2).xlsx").arg(base).arg(n);
    return folder.absoluteFilePath(name);
}

QString writeFailure(int sheet, int column, int row) {
    return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row);
}

// The sheet a write goes to, or nullptr after showing the message.
Sheet* sheetToWrite(int sheet, int column, int row) {
    Application* app = application().get();
    Sheet* target = app && app->workbook ? app->workbook->sheet(sheet) : nullptr;
    if (!target)
        msg::error(writeFailure(sheet, column, row), noSheetCaption);
    return target;
}

bool refuseCell(int sheet, int column, int row) {
    if (Sheet::isCell(row, column))
        return false;
    msg::error(writeFailure(sheet, column, row), writeFailedCaption);
    return true;
}

}  // namespace

QString exportFolder() {
    QString folder = app::settings::exportFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

void setActiveTitle(const QString& title) {
    if (application() && application()->workbook)
        application()->workbook->setTitle(title);
}

const Workbook* activeWorkbook() {
    const Application* app = application().get();
    return app ? app->workbook.get() : nullptr;
}

bool isVisible() {
    const Application* app = application().get();
    return app && app->visible;
}

QString savedFile() {
    const Application* app = application().get();
    return app ? app->savedFile : QString();
}

void release() { application().reset(); }

}  // namespace excel

using namespace excel;

namespace {

// The application of the export before is let go on a thread of the application's
// pool: freeing its workbook cell by cell cost a price list of ten thousand rows a
// few milliseconds, which the new export would wait for. Nothing else holds it.
void letGo(std::unique_ptr<Application> app) {
    if (!app)
        return;
    QThreadPool::globalInstance()->start([held = std::shared_ptr<Application>(std::move(app))]() mutable {
        held.reset();
    });
}

}  // namespace

Refusable<int> ExcelOpen(const QString& fileName, const QString& title) {
    Refusable<int> opened{1};
    letGo(std::move(application()));
    application() = start();
    if (!application())
        opened.refusals << QStringLiteral("Невозможно открыть Microsoft Excel.");
    Application* app = application().get();
    if (!app || !openWorkbook(*app, fileName)) {
        application().reset();
        opened.refusals << QStringLiteral("Ошибка открытия файла Microsoft Excel.");
        opened.value = -1;
        return opened;
    }
    app->title = title;
    return opened;
}

int ExcelSetVisible(bool visible) {
    Application* app = application().get();
    if (!app)
        return 1;
    if (visible && app->workbook && (app->changed || app->savedFile.isEmpty())) {
        const bool firstSave = app->savedFile.isEmpty();
        QString file = app->savedFile;
        if (file.isEmpty())
            file = app->fileName.isEmpty() ? newFileName(*app) : app->fileName;
        app->workbook->save(file);  // throws SaveError
        app->savedFile = file;
        app->changed = false;
        if (firstSave && app::settings::openExports())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
    app->visible = visible;
    return 1;
}

namespace {

// The cell a write goes to, made on first use; nullptr after showing why there is none.
Cell* cellToWrite(int sheet, int column, int row) {
    Sheet* target = sheetToWrite(sheet, column, row);
    if (!target || refuseCell(sheet, column, row))
        return nullptr;
    application()->changed = true;
    return &target->cell(row, column);
}

// The look a formatted write gives its cell, after its value.
void finishFormatted(int sheet, int column, Cell& cell, bool autoFit, bool bold) {
    if (autoFit)
        application()->workbook->sheet(sheet)->autoFitColumn(column);
    cell.bold = bold;
}

}  // namespace

int ExcelWriteCell(int sheet, int column, int row, const QString& text) {
    if (text.isEmpty())
        return 1;
    Cell* cell = cellToWrite(sheet, column, row);
    if (!cell)
        return -1;
    cell->setText(excel::cellText(text));
    return 1;
}

int ExcelWriteCellFormatted(int sheet, int column, int row, const QString& text, bool asText, bool autoFit,
                            bool bold) {
    if (text.isEmpty())
        return 1;
    Cell* cell = cellToWrite(sheet, column, row);
    if (!cell)
        return -1;
    if (asText)
        cell->textFormat = true;
    cell->setText(excel::cellText(text));
    finishFormatted(sheet, column, *cell, autoFit, bold);
    return 1;
}

int ExcelWriteNumber(int sheet, int column, int row, double value) {
    Cell* cell = cellToWrite(sheet, column, row);
    if (!cell)
        return -1;
    cell->setNumber(value, application()->numbers);
    return 1;
}

int ExcelWriteNumberFormatted(int sheet, int column, int row, double value, bool autoFit, bool bold) {
    Cell* cell = cellToWrite(sheet, column, row);
    if (!cell)
        return -1;
    cell->setNumber(value, application()->numbers);
    finishFormatted(sheet, column, *cell, autoFit, bold);
    return 1;
}
