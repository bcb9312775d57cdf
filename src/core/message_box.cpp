/*
 * Turns each kind of message into a Shown and passes it to show(), which asks the installed
 * responder or, when there is none, runs a modal box and waits for the answer.
 */
#include "core/message_box.h"

#include <QApplication>

namespace msg {

namespace {
// Built on first use, so it exists however early setResponder is called; it starts empty, which
// show() takes as no responder.
Responder& responder() {
    static Responder r;
    return r;
}
}  // namespace

void setResponder(Responder r) { responder() = std::move(r); }

QMessageBox::StandardButton show(const Shown& box) {
    if (responder())
        return responder()(box);
    // An open modal dialog comes first as parent, so that the box stands over it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox mb(box.icon, box.caption, box.text, box.buttons, parent);
    if (!box.details.isEmpty())
        mb.setInformativeText(box.details);
    return static_cast<QMessageBox::StandardButton>(mb.exec());
}

void error(const QString& text, const QString& caption) {
    show({caption, text, QMessageBox::Critical, QMessageBox::Ok});
}

// Each box is answered before the next one opens; an empty list shows nothing.
void errors(const QStringList& texts) {
    for (const QString& text : texts)
        error(text);
}

bool askDelete(const QString& question) {
    return show({QStringLiteral("Удаление"), question, QMessageBox::Question,
                 QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

QString standardErrorCaption() { return QStringLiteral("Табель"); }

void standardError(const QString& text) {
    show({standardErrorCaption(), text, QMessageBox::Critical, QMessageBox::Ok});
}

}  // namespace msg
