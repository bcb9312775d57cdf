#include "core/window.h"

#include "core/platform_fonts.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>

namespace {

QWidget*& theMainWindow() {
    static QWidget* window = nullptr;
    return window;
}

// The frame of the last window the window manager framed: a window about to appear
// for the first time gets the same frame, which is not known before it is shown.
QMargins& lastKnownFrame() {
    static QMargins frame;
    return frame;
}

QMargins frameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

}  // namespace

Window::Window(QWidget* parent) : QDialog(parent) {
    setFont(app::windowFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

Window::~Window() {
    if (theMainWindow() == this)
        theMainWindow() = nullptr;
}

QWidget* Window::mainWindow() { return theMainWindow(); }

void Window::becomeMainWindow() { theMainWindow() = this; }

void Window::setVisible(bool visible) {
    const bool appearing = visible && !isVisible();
    if (appearing)
        place();
    QDialog::setVisible(visible);
    if (appearing)
        placeAgainForFrame();
}

QPoint Window::centredTopLeft(const QMargins& frame) const {
    QWidget* main = mainWindow();
    const bool onMain = placement_ != Placement::CentredOnScreen && main && main != this && main->isVisible();
    QRect area;
    if (onMain) {
        area = main->frameGeometry();
    } else {
        const QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
        area = screen ? screen->availableGeometry() : QRect();
    }
    const QSize framed = size().grownBy(frame);
    // Twice the centre, so that odd sizes do not drift by a pixel one way.
    return QPoint(2 * area.x() + area.width() - framed.width(), 2 * area.y() + area.height() - framed.height()) / 2;
}

// Moves the window's frame (a window's position is its frame's) to its place. The
// frame of a window not shown yet is taken to be that of the window framed last; when
// the real one turns out different, the window is placed once more (moveEvent).
void Window::place() {
    // The size the window will show with, which a window sized by its layout gets
    // only as it is shown.
    ensurePolished();
    if (layout())
        layout()->activate();
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    if (placement_ == Placement::WhereFirstOpened && firstPosition_) {
        move(*firstPosition_);
        return;
    }
    const QMargins known = frameOf(this);
    const QMargins frame = known.isNull() ? lastKnownFrame() : known;
    const QPoint topLeft = centredTopLeft(frame);
    placedWithFrame_ = frame;
    move(topLeft);
    if (placement_ == Placement::WhereFirstOpened)
        firstPosition_ = topLeft;
}

void Window::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    placeAgainForFrame();
}

// Once the window's own frame is known (at once on some platforms, when the window
// manager has framed it on others), a window placed with another frame is placed
// once more.
void Window::placeAgainForFrame() {
    const QMargins frame = frameOf(this);
    if (frame.isNull() || !placedWithFrame_)
        return;
    lastKnownFrame() = frame;
    const bool differs = *placedWithFrame_ != frame;
    placedWithFrame_.reset();
    if (!differs)
        return;
    const QPoint topLeft = centredTopLeft(frame);
    move(topLeft);
    if (placement_ == Placement::WhereFirstOpened)
        firstPosition_ = topLeft;
}

namespace app {
QFont windowFont(int pointSize) {
    QFont font(platform::fontFamily(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")), pointSize);
    return font;
}

QFont sansSerifFont(int pointSize) {
    QFont font(platform::fontFamily(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")), pointSize);
    return font;
}
}  // namespace app
