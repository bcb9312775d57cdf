/*
 * Fills a combo box from a table and keeps the chosen key apart from the box's index: a user's
 * choice reaches key_ through the index signal, while reload and setKeyValue block that signal and
 * find the row again from key_.
 */
#include "reference/lookup_combo.h"

#include "core/data_source.h"
#include "core/dataset.h"

#include <QSignalBlocker>

LookupCombo::LookupCombo(DataSource& source, const QString& keyField, const QString& listField, QWidget* parent)
    : QComboBox(parent), source_(source), table_(source.dataset()), keyField_(keyField), listField_(listField) {
    setMaxVisibleItems(10);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            key_ = itemData(index);
    });
}

void LookupCombo::reload() {
    table_.reopen();
    // Filling the box moves its index; unblocked, the handler would replace key_ with the first
    // row's key before showKey() could look for the old one.
    const QSignalBlocker blocker(this);
    clear();
    for (int row = 0; row < table_.recordCount(); ++row)
        addItem(table_.valueAt(row, listField_).toString(), table_.valueAt(row, keyField_));
    showKey();
}

void LookupCombo::setKeyValue(const QVariant& key) {
    key_ = key;
    const QSignalBlocker blocker(this);
    showKey();
}

void LookupCombo::showKey() {
    int index = -1;
    if (!key_.isNull()) {
        // Keys are compared as text, so a number 5 finds "5"; of equal keys the first row wins.
        for (int i = 0; i < count() && index < 0; ++i)
            if (itemData(i).toString() == key_.toString())
                index = i;
    }
    setCurrentIndex(index);
}
