#pragma once

#include "core/dataset.h"
#include "core/window.h"

#include <QModelIndex>

class NormGrid;
class NormModel;
class QPushButton;

// The norms of one operation: quantity norm, piece price and bonus, edited in place.
// A changed row is stored as soon as its cell is left; "Удалить" removes the current
// norm unless it is the operation's last; "Сохранить" stores the pending row,
// refreshes the operations list and closes.
//
// The opener (the operations list) closes `norm`, sets its parameter `o_id` to the
// operation's id, opens it and shows the window modally.
class TForm22 : public Window {
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);

    // The operation's norms in the order of "Норматив".
    Dataset norm;

    NormGrid* DBGrid1;
    QPushButton* Button2;  // "Удалить"
    QPushButton* Button1;  // "Сохранить" (Enter and Esc)

    void DBGrid1ColEnter();
    void DBGrid1ColExit(const QModelIndex& left, const QModelIndex& entered);
    void Button2Click();   // delete
    void Button1Click();   // save and close

    NormModel* model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int operationId() const;
    // Stores the pending row, if any; returns the id a new row got (invalid otherwise).
    QVariant storePending();
    // Re-reads the norms; the grid stays on `row`'s norm, or on `fallbackRow`.
    void refreshNorms(const QVariant& storedNewRow);

    NormModel* model_;
};
