/*
 * Starts and stops the whole program around a test and plays its user. The fixture's members are
 * built before its constructor body runs, so the recorder already answers boxes shown during
 * startup. They are destroyed after the destructor body, so the database is dropped only once the
 * windows and the data module are gone.
 */
#include "program_fixture.h"

#include "core/data_module.h"
#include "app/datasets.h"
#include "app/forms.h"
#include "app/login_window.h"
#include "core/settings.h"
#include "app/startup.h"
#include "journal/shift_journal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace testing {

MessageRecorder::MessageRecorder() {
    // The responder captures `this`, so the destructor has to take it out again before the
    // recorder's memory goes.
    msg::setResponder([this](const msg::Shown& box) {
        shown_.append(box);
        if (!answers_.isEmpty())
            return answers_.takeFirst();
        if (box.buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        if (box.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::NoButton;
    });
}

MessageRecorder::~MessageRecorder() { msg::setResponder({}); }

QStringList MessageRecorder::texts() const {
    QStringList texts;
    for (const auto& box : shown_)
        texts.append(box.text);
    return texts;
}

ProgramFixture::ProgramFixture() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    app::setCompileTexts("Dec 20 2026", "10:00:00");
    TDataModule6::setSetup(&configureDatasets);
    // The scratch file is chosen before the first write to the store, and the server settings are
    // in it before openDataModule connects.
    app::settings::useFile(dir.filePath(QStringLiteral("piecework.conf")));
    auto& s = app::settings::store();
    storeServerSettings(s);
    s.setValue(QStringLiteral("export/folder"), dir.filePath(QStringLiteral("exports")));
    s.setValue(QStringLiteral("export/open"), false);
    s.sync();

    Form1 = new TForm1;
    if (!app::openDataModule({db.name(), serverHost()}))
        qFatal("the program cannot connect to the test database %s", qPrintable(db.name()));
    Form23 = new TForm23;
    app::createWindows();
}

ProgramFixture::~ProgramFixture() {
    // A test that failed with a window still open must not leave it for the next one.
    while (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    app::destroyWindows();
    delete Form23;
    Form23 = nullptr;
    delete Form1;
    Form1 = nullptr;
    // The data module goes last, after the windows. Clearing the global pointers leaves none
    // dangling for the next fixture.
    delete DataModule6;
    DataModule6 = nullptr;
}

void whenModalOpens(std::function<void(QWidget*)> act) {
    // A modal window already open is not the one awaited. QPointer turns null if it is destroyed,
    // so a new window at the same address is not mistaken for it.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, before, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            // The timer stops before `act` runs, because `act` may spin an event loop in which it
            // would fire again. deleteLater keeps the running lambda and its captures alive.
            timer->stop();
            timer->deleteLater();
            delete clock;
            act(modal);
            return;
        }
        if (clock->elapsed() > 30000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            qWarning("no modal window opened");
        }
    });
    timer->start();
}

}  // namespace testing
