#pragma once

#include "core/data_grid.h"
#include "core/window.h"

#include <QList>
#include <QString>

#include <optional>

class Dataset;
class QKeyEvent;
class QResizeEvent;
class QLineEdit;
class QPushButton;

// What every reference list window has in common: a read-only grid over one dataset of
// the data module, a search field that narrows the grid to the rows whose search column
// begins with the typed text, the buttons "Добавить", "Изменить"/"Выбрать", "Удалить" and
// "Выход", and two modes set by the opener in `Tag`: 0 browse (the list maintains its
// data through an editor), anything else pick (the list keeps the current row's value,
// closes, and its `pick()` hands that value back to the window that opened it, which
// writes its own fields from it).
//
// A list window derives from this class, places the controls, names its columns and
// search column, and fills in the hooks below. Everything it holds (search text,
// filter, captions and visibility of the controls) stays from one opening to the next.
class ReferenceList : public Window {
    Q_OBJECT
public:
    // What the search field does at key-down with keys other than Up and Down, which
    // always move through the rows.
    enum class SearchKeys {
        EditAsUsual,  // every other key edits the text as usual
        TypingOnly,   // only typed characters, Backspace, clipboard keys, Enter, Esc and
                      // Tab reach the field: Delete, Home, End, Left, Right do nothing
    };

    DataGrid* DBGrid1;
    QLineEdit* Edit1;       // search field
    QPushButton* Button1;   // "Добавить"; the default button unless "Выбрать" is
    QPushButton* Button2;   // "Изменить" in browse mode, "Выбрать" in pick mode
    QPushButton* Button3;   // "Удалить"
    QPushButton* Button4;   // "Выход"; Esc

    Dataset& dataset() const { return dataset_; }
    bool pickMode() const { return Tag != 0; }

    // Pick mode as an opener sets it: `Tag` 1, "Выбрать" as the default button (also
    // shown when `showChoose`), no adding or deleting, an empty search field (which also
    // switches the list's filter off).
    void enterPickMode(bool showChoose);
    // Browse mode as the journal's menu opens a list, to maintain its data: `Tag` 0,
    // "Изменить" not the default button, the add and delete buttons shown unless the
    // list offers neither, the list's dataset open; `finishBrowsing` closes it again.
    // `browse` does both around the modal showing; a list shown without blocking (by
    // the tests) is opened by the same first half.
    void prepareToBrowse();
    void finishBrowsing();
    void browse();
    // What an opener that does not want pick mode left behind undoes after the pick:
    // "Выбрать" no longer the default, the search field hidden.
    void leavePickMode();

    // Handlers.
    void FormActivate();                // focuses the search field when it is shown
    void Edit1Change();                 // search as you type
    bool Edit1KeyDown(QKeyEvent* key);  // true when the key is consumed here
    void Button1Click();                // add
    void Button2Click();                // change (browse mode) or pick (pick mode)
    void Button3Click();                // delete after the question
    virtual void DBGrid1DblClick();     // runs Button2Click unless a list says otherwise

protected:
    ReferenceList(Dataset& dataset, QWidget* parent);

    // Configuration, called by the derived constructor.
    void setColumns(const QList<GridColumn>& columns);
    void setSearchColumn(const QString& field) { searchColumn_ = field; }
    void setSearchKeys(SearchKeys keys) { searchKeys_ = keys; }
    // A search text of blanks only counts as no search text.
    void setBlankSearchShowsAll(bool on) { blankSearchShowsAll_ = on; }
    void setDeleteQuestion(const QString& question) { deleteQuestion_ = question; }
    // A list that neither adds nor deletes keeps "Добавить" and "Удалить" hidden in browse mode.
    void setAddsAndDeletes(bool on) { addsAndDeletes_ = on; }
    // The grid on top (`gridHeight` high at the window's starting size), the search
    // field across the full width right under it, and the buttons along the bottom edge:
    // add, change, delete at the left and exit at the right. The window starts at the
    // given size; a resized window gives the grid the height it gained.
    void layOutSearchBelowGrid(int width, int height, int gridHeight);

    // Hooks. `changeRow`, `pickRow` and `deleteRow` run only when the dataset has a
    // current row. `pickRow` keeps the current row's value for the list's `pick()`;
    // after it the list closes itself (with Cancel, which nobody reads); a pick from an
    // empty list only closes it.
    virtual void addRow() {}
    virtual void changeRow() {}
    virtual void pickRow() {}
    virtual void deleteRow() {}

    // Refresh after a change: close and reopen the dataset (its filter stays), then
    // return to the row number `recNo` (the last row when fewer remain) or the first row.
    void reopenAtRow(int recNo);
    void reopenAtFirstRow();
    // Moves back to a row number remembered before an editor opened, if there are rows.
    void returnToRow(int recNo);
    // Shows an editor modally and then gives the focus back as the window's activation
    // would (an offscreen window is not activated again when its editor closes).
    int showEditor(QDialog* editor);
    // A list forgets its last pick each time it is shown.
    virtual void forgetPick() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeSearchBelowGrid();
    // Whether the opener offers what the button does: it is shown and enabled.
    bool offered(const QPushButton* button) const;

    bool searchBelowGrid_ = false;
    int belowGrid_ = 0;   // the height under the grid: search field and buttons
    Dataset& dataset_;
    QString searchColumn_;
    SearchKeys searchKeys_ = SearchKeys::EditAsUsual;
    bool blankSearchShowsAll_ = false;
    QString deleteQuestion_;
    bool addsAndDeletes_ = true;
};
