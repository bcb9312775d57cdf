#pragma once

#include <QElapsedTimer>
#include <QString>

class QAbstractButton;

// What the user sees while an export runs: the hourglass cursor for its whole length
// (also when it ends early or fails), and the progress in the caption of the button
// that started it, "Excel (<rows written> из <rows>)", repainted at once, since the
// export does not return to the event loop until it is done.
class ExportProgress {
public:
    explicit ExportProgress(QAbstractButton* button);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // Shows "Excel (0 из <total>)".
    void start(int total);
    // Counts one more row written. The caption shows it at the last row and otherwise
    // at most every kShowInterval: a caption set and repainted for every row cost an
    // export of 10 thousand rows more than writing them, and no eye reads it faster.
    void rowWritten();

    static constexpr int kShowInterval = 40;  // ms

    static QString caption(int written, int total);

private:
    void show();

    QAbstractButton* button_;
    int written_ = 0;
    int total_ = 0;
    QElapsedTimer shown_;  // since the caption was last shown
};
