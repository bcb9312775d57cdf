#pragma once

#include "reports/report_engine/report_document.h"

#include <QDialog>
#include <QImage>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;

namespace report {

class PageView;

// The preview of a prepared report: opens maximised, zoomed as the document asks
// (page width or whole page), with page navigation, print and save as PDF (the
// default and only save format). Object names for tests: "ReportPreview", buttons
// "FirstPage", "PrevPage", "NextPage", "LastPage", "ZoomWidth", "ZoomPage",
// "PrintReport", "SaveReport", "ClosePreview", the page label "PageLabel".
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const Document& document, QWidget* parent = nullptr);

    // Every page of the shown report, laid out now and kept apart from the report's
    // rows (the preview itself lays out only the page it shows).
    Document document() const { return document_.laidOut(); }
    int currentPage() const { return page_; }   // 0-based
    void showPage(int page);                     // clamped
    Zoom zoom() const { return zoom_; }
    void setZoom(Zoom zoom);

    // Asks for a file name ("PDF (*.pdf)", a modal file dialog named "SaveReportDialog")
    // and writes the PDF there.
    void saveAs();
    // Asks for a printer (the modal print dialog) and prints every page.
    void print();

    // The zoomed page as the view shows it.
    QImage shownImage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    Document document_;
    int page_ = 0;
    Zoom zoom_;
    QScrollArea* scroll_;
    PageView* view_;
    QLabel* pageLabel_;
    QPushButton* first_;
    QPushButton* prev_;
    QPushButton* next_;
    QPushButton* last_;
};

// Shows the preview modally, captioned `title` or else the document's title; returns
// when it is closed.
void showPreview(const Document& document, QWidget* parent = nullptr, const QString& title = {});

}  // namespace report
