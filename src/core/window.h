#pragma once

#include <QDialog>
#include <QFont>

// A modal window of the program. `Tag` is set by the opener before it shows the
// window: 1 add / 2 change for editors, 0 browse / 1 pick for lists.
class Window : public QDialog {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    int Tag = 0;
};

namespace app {
// The windows' font: Tahoma 8 pt, which DejaVu Sans stands in for.
QFont windowFont(int pointSize = 8);
}  // namespace app
