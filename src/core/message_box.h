#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

// Every message box of the program goes through here, so that captions, icons and
// buttons are the system's own and tests can see and answer the boxes.
namespace msg {

struct Shown {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    // Beneath the text, smaller: the reason a server or a library gave, as it gave it.
    QString details = {};
};

// A responder answers boxes instead of a person (tests). Without one a real
// modal box is shown.
using Responder = std::function<QMessageBox::StandardButton(const Shown&)>;
void setResponder(Responder responder);

QMessageBox::StandardButton show(const Shown& box);

// "Ошибка" (or another caption), stop icon, OK.
void error(const QString& text, const QString& caption = QStringLiteral("Ошибка"));

// One error box ("Ошибка") for each text, in turn: the refusals a check beneath the
// windows returned or threw.
void errors(const QStringList& texts);

// A delete question: caption "Удаление", Yes and No, question icon. True on Yes.
bool askDelete(const QString& question);

// The standard error box for a failure that no handler caught: the action stops,
// the program goes on. Its caption is the program's title, "Табель".
void standardError(const QString& text);
QString standardErrorCaption();

}  // namespace msg
