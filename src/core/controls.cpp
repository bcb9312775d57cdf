/*
 * Makes labels, buttons and captioned group boxes as children of the given parent, which then owns
 * them. The overloads that take a position or rectangle go through the plain ones, so each kind
 * gets its object name in one place.
 */
#include "core/controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace controls {

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* made = new QLabel(text, parent);
    made->setObjectName(QLatin1String(name));
    return made;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint position) {
    QLabel* made = label(parent, name, text);
    made->move(position);
    return made;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    QLabel* made = label(parent, name, text);
    made->setGeometry(geometry);
    return made;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, Enter enter) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    // Qt turns autoDefault on by itself only for buttons inside a dialog, so Presses leaves Qt's
    // choice alone.
    if (enter == Enter::NotPressed)
        made->setAutoDefault(false);
    return made;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry, Enter enter) {
    QPushButton* made = button(parent, name, caption, enter);
    made->setGeometry(geometry);
    return made;
}

CaptionedBox captionedBox(QWidget* parent, const QString& caption, const QRect& geometry) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QStringLiteral("GroupBox1"));
    box->setGeometry(geometry);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    auto* fields = new QWidget(box);
    fields->setGeometry(0, 0, geometry.width(), geometry.height());
    // Taken from the parent, as the box is bold by now. setBold(false) marks the weight as set
    // explicitly, so the box's bold is not inherited.
    QFont plain = parent->font();
    plain.setBold(false);
    fields->setFont(plain);
    return {box, fields};
}

}  // namespace controls
