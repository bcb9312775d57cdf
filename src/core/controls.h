#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The named controls of the windows. The objectName is how the role table, the login
// and the tests find a control, so every control is made with one.
namespace controls {

QLabel* label(QWidget* parent, const char* name, const QString& text);
QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint position);
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry);

// Whether Enter presses a button that has the focus. In a dialog it does (Qt's
// autoDefault); a window whose Enter belongs to another control (a date picker, a
// default button) makes its buttons with NotPressed.
enum class Enter { Presses, NotPressed };

// Every window's named buttons are made here, always in this order of arguments.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, Enter enter = Enter::Presses);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                    Enter enter = Enter::Presses);

// An editor's group box "GroupBox1" whose caption alone is bold: the fields go into
// the returned widget over the whole box, which keeps the window's plain font.
struct CaptionedBox {
    QGroupBox* box;
    QWidget* fields;
};
CaptionedBox captionedBox(QWidget* parent, const QString& caption, const QRect& geometry);

}  // namespace controls
