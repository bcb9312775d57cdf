#pragma once

#include <QDateEdit>

// A date picker that is one stop of its window's tab order: Tab and Shift+Tab leave
// it for the next or previous control, instead of stepping through day, month and
// year first. Within the date the arrow keys still move between its parts.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};
