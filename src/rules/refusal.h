#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

// How the layers beneath the windows fail. They never show a box: they throw (a
// `DbError`, or `Refused` for a refusal worded for the user), or they return a value
// together with what they refused, and the window says it. The error boundary
// (`app::guarded`) shows a `Refused` as the system's error box.

// A value and the refusals that came with it, in the system's words and in the order
// they arose. The value is what the caller goes on with (a default in place of a
// refused setting, or the result the caller tests).
template <class T>
struct Refusable {
    T value;
    QStringList refusals = {};

    bool refused() const { return !refusals.isEmpty(); }
};

// A refusal thrown upwards to the boundary, which shows each text in turn in an
// error box ("Ошибка").
class Refused : public std::runtime_error {
public:
    explicit Refused(QStringList texts)
        : std::runtime_error(texts.join(u'\n').toStdString()), texts_(std::move(texts)) {}
    explicit Refused(const QString& text) : Refused(QStringList{text}) {}

    const QStringList& texts() const { return texts_; }

private:
    QStringList texts_;
};
