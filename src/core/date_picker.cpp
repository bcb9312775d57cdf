#include "core/date_picker.h"

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {}

// The date edit's own version moves to the next part of the date; the widget's moves
// the focus on.
bool DatePicker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }
