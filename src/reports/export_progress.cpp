/*
 * Ties the wait cursor to the object's lifetime, pushing it on construction and popping it on
 * destruction, while start and then one rowWritten per row update the button's caption.
 */
#include "reports/export_progress.h"

#include <QAbstractButton>
#include <QApplication>

ExportProgress::ExportProgress(QAbstractButton* button) : button_(button) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ExportProgress::~ExportProgress() { QApplication::restoreOverrideCursor(); }

QString ExportProgress::caption(int written, int total) {
    return QStringLiteral("Excel (%1 из %2)").arg(written).arg(total);
}

void ExportProgress::start(int total) {
    written_ = 0;
    total_ = total;
    show();
}

void ExportProgress::rowWritten() {
    ++written_;
    // Of 100 rows, row 100 is shown even 5 ms after row 99.
    if (written_ >= total_ || !shown_.isValid() || shown_.hasExpired(kShowInterval))
        show();
}

void ExportProgress::show() {
    button_->setText(caption(written_, total_));
    if (button_->isVisible())
        button_->repaint();
    shown_.start();
}
