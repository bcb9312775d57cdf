#pragma once

#include "core/message_box.h"
#include "test_database.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class QWidget;

namespace testing {

// Stands in for the person in front of the message boxes: records every box the
// program shows and answers it, with queued answers first and then the box's first
// button (OK, or Yes for a question).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();

    void answerNext(QMessageBox::StandardButton answer) { answers_.append(answer); }
    const QList<msg::Shown>& shown() const { return shown_; }
    QStringList texts() const;
    const msg::Shown& last() const { return shown_.last(); }
    void clear() { shown_.clear(); }

private:
    QList<msg::Shown> shown_;
    QList<QMessageBox::StandardButton> answers_;
};

// Whether a box is the program's standard error box (a database failure no window
// explains in its own words).
inline bool isStandardError(const msg::Shown& box) {
    return box.caption == msg::standardErrorCaption() && box.icon == QMessageBox::Critical;
}

// The program as a user meets it: settings in a scratch file, a Russian locale, the
// data module connected to a fresh database, and every window created as at start.
class ProgramFixture {
public:
    ProgramFixture();
    ~ProgramFixture();

    QTemporaryDir dir;
    TestDatabase db;
    MessageRecorder messages;
};

// Runs `act` on the next modal window that opens from now on (a window opened by a
// click that does not return until the window closes). A window that does not
// appear within half a minute fails the running test.
void whenModalOpens(std::function<void(QWidget*)> act);

}  // namespace testing
