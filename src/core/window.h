#pragma once

#include <QDialog>
#include <QFont>
#include <QMargins>
#include <QPoint>

#include <optional>

// A modal window of the program. `Tag` is set by the opener before it shows the
// window: 1 add / 2 change for editors, 0 browse / 1 pick for lists.
//
// Each window opens where it belongs: most centred on the main window (the journal),
// the journal and the login centred on the screen. The frame a window manager puts
// around a window counts: the whole framed window is centred, so a window does not
// sit lower by half its title bar.
class Window : public QDialog {
    Q_OBJECT
public:
    enum class Placement {
        CentredOnMainWindow,  // on the main window while it is shown, else on the screen
        CentredOnScreen,
        WhereFirstOpened,  // centred on the main window the first time, then there again
    };

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;
    int Tag = 0;

    void setPlacement(Placement placement) { placement_ = placement; }
    Placement placement() const { return placement_; }
    // The window the others open centred on; the journal makes itself the main window.
    static QWidget* mainWindow();

    void setVisible(bool visible) override;

protected:
    void becomeMainWindow();
    void moveEvent(QMoveEvent* event) override;

private:
    void place();
    void placeAgainForFrame();
    QPoint centredTopLeft(const QMargins& frame) const;

    Placement placement_ = Placement::CentredOnMainWindow;
    std::optional<QPoint> firstPosition_;
    // The frame the window was placed with, while the real one is not known yet.
    std::optional<QMargins> placedWithFrame_;
};

namespace app {
// The windows' font: Tahoma 8 pt, which DejaVu Sans stands in for.
QFont windowFont(int pointSize = 8);
// The font of the windows drawn in MS Sans Serif 8 pt (the reference lists), which
// Liberation Sans stands in for: its digits are as wide, so columns sized in
// characters come out as wide as on the floor's screens.
QFont sansSerifFont(int pointSize = 8);
}  // namespace app
