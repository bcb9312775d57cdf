/*
 * Shows a report one page at a time in a dialog and starts printing and PDF saving from it. Page
 * buttons, zoom buttons and window resizes all lead to refresh, which derives the label, the
 * enabled buttons and the page image from page_, zoom_ and the visible area. The view keeps the
 * rendered image, so a repaint only copies it. Printing and saving work from the document,
 * whatever page or zoom is shown.
 */
#include "reports/report_engine/report_preview.h"

#include "reports/report_engine/report_painter.h"

#include "core/controls.h"
#include "core/file_in_place.h"
#include "core/guard.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

namespace report {

// The shown page: rendered once per zoom into an image of the widget's size.
class PageView : public QWidget {
public:
    // No background is filled, because the image covers the widget from corner to corner.
    explicit PageView(QWidget* parent) : QWidget(parent) { setAutoFillBackground(false); }

    void setImage(QImage image) {
        image_ = std::move(image);
        setFixedSize(image_.size());
        // A new page often has the size of the old one; then setFixedSize changes nothing and only
        // this call brings a repaint.
        update();
    }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

namespace {

constexpr int kPageAir = 16;   // pixels of grey around the page

QPushButton* toolButton(const QString& objectName, const QString& caption, QWidget* parent) {
    return controls::button(parent, objectName, caption, controls::Enter::NotPressed);
}

}  // namespace

PreviewDialog::PreviewDialog(const Document& document, QWidget* parent)
    : QDialog(parent), document_(document), zoom_(document.zoom) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* zoomWidth = toolButton(QStringLiteral("ZoomWidth"), QStringLiteral("По ширине"), this);
    auto* zoomPage = toolButton(QStringLiteral("ZoomPage"), QStringLiteral("Страница целиком"), this);
    // The four page buttons are members because refresh enables and disables them; the other
    // buttons are needed only while connecting.
    first_ = toolButton(QStringLiteral("FirstPage"), QStringLiteral("|<"), this);
    prev_ = toolButton(QStringLiteral("PrevPage"), QStringLiteral("<"), this);
    next_ = toolButton(QStringLiteral("NextPage"), QStringLiteral(">"), this);
    last_ = toolButton(QStringLiteral("LastPage"), QStringLiteral(">|"), this);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));
    auto* printButton = toolButton(QStringLiteral("PrintReport"), QStringLiteral("Печать"), this);
    auto* saveButton = toolButton(QStringLiteral("SaveReport"), QStringLiteral("Сохранить"), this);
    auto* closeButton = toolButton(QStringLiteral("ClosePreview"), QStringLiteral("Закрыть"), this);

    auto* tools = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(zoomWidth), static_cast<QWidget*>(zoomPage)})
        tools->addWidget(w);
    tools->addSpacing(12);
    // The casts give the list one element type, which could not be deduced from buttons mixed with
    // a label.
    for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(prev_),
                       static_cast<QWidget*>(pageLabel_), static_cast<QWidget*>(next_),
                       static_cast<QWidget*>(last_)})
        tools->addWidget(w);
    tools->addSpacing(12);
    tools->addWidget(printButton);
    tools->addWidget(saveButton);
    tools->addStretch();
    tools->addWidget(closeButton);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PageArea"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(scroll_);
    // The scroll area is not made resizable, so the view keeps its image's size and scrolls when
    // it is larger than the viewport.
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(scroll_, 1);

    connect(zoomWidth, &QPushButton::clicked, this, [this] { setZoom(Zoom::PageWidth); });
    connect(zoomPage, &QPushButton::clicked, this, [this] { setZoom(Zoom::WholePage); });
    connect(first_, &QPushButton::clicked, this, [this] { showPage(0); });
    // The page buttons may ask for a page outside the report, such as -1; showPage clamps it.
    connect(prev_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { showPage(document_.pageCount() - 1); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    // saveAs throws Refused when writing fails, and an exception must not pass through Qt's signal
    // delivery, hence the wrapper.
    connect(saveButton, &QPushButton::clicked, this, app::slot([this] { saveAs(); }));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    // This is the size the window returns to when it is no longer maximised.
    resize(1000, 700);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The viewport may not have its final size yet; resizeEvent renders the page again when the
    // window gets it.
    refresh();
}

void PreviewDialog::showPage(int page) {
    // With 5 pages, 7 becomes 4 and -1 becomes 0. The inner max keeps the upper bound at 0 for an
    // empty document, as std::clamp needs bounds in order.
    page_ = std::clamp(page, 0, std::max(0, document_.pageCount() - 1));
    refresh();
}

void PreviewDialog::setZoom(Zoom zoom) {
    zoom_ = zoom;
    refresh();
}

QImage PreviewDialog::shownImage() const { return view_->image(); }

void PreviewDialog::refresh() {
    const int pages = document_.pageCount();
    // page_ counts from 0 and the label from 1; an empty document reads as page 1 of 1, matching
    // its blank image.
    pageLabel_->setText(QStringLiteral("Страница %1 из %2").arg(page_ + 1).arg(std::max(pages, 1)));
    first_->setEnabled(page_ > 0);
    prev_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pages);
    last_->setEnabled(page_ + 1 < pages);

    // The zoom is a resolution: the page's millimetres fitted into the visible area.
    const QSize area = scroll_->viewport()->size() - QSize(kPageAir, kPageAir);
    // Room for the vertical scroll bar is set aside even while it is hidden. Otherwise a page
    // fitted to the width could bring the bar out, lose that width and need a horizontal bar too.
    const int scrollBar = scroll_->verticalScrollBar()->sizeHint().width();
    const double byWidth = (area.width() - scrollBar) / document_.pageSize.width();
    const double byHeight = area.height() / document_.pageSize.height();
    // For a portrait A4 page, a 1000 by 700 viewport and a 14-pixel bar, byWidth is 970 / 210 =
    // 4.62 and byHeight 684 / 297 = 2.30; the whole page takes the smaller. The floor of 0.5 keeps
    // the resolution positive when the area is tiny or negative.
    const double dotsPerMm = std::max(0.5, zoom_ == Zoom::PageWidth ? byWidth : std::min(byWidth, byHeight));
    view_->setImage(renderPage(document_, page_, dotsPerMm * 25.4));
}

void PreviewDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The fit depends on the visible area, so the page is rendered anew at the new resolution
    // instead of being stretched.
    refresh();
}

void PreviewDialog::saveAs() {
    QFileDialog dialog(this, QStringLiteral("Сохранить отчет"));
    dialog.setObjectName(QStringLiteral("SaveReportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // A name typed without an extension gets this one: "report" becomes "report.pdf".
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // The callback writes to the path it is handed, not to the chosen one, and returns an empty
    // string for success or the reason of the failure. The window title becomes the PDF's title.
    const QString why = app::writeInPlace(path, [this](const QString& temporaryPath) {
        return savePdf(document_, temporaryPath, windowTitle()) ? QString() : QStringLiteral("файл не записан");
    });
    if (!why.isEmpty())
        throw Refused(QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), why));
}

void PreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    // The dialog sets up this same printer object, which is then painted on; printDocument still
    // replaces its page layout with the document's own.
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintReportDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    printDocument(document_, printer);
}

void showPreview(const Document& document, QWidget* parent, const QString& title) {
    PreviewDialog preview(document, parent);
    // With both titles empty the constructor's caption stays, and saveAs then uses that as the PDF
    // title.
    if (const QString caption = title.isEmpty() ? document.title : title; !caption.isEmpty())
        preview.setWindowTitle(caption);
    preview.exec();
}

}  // namespace report
