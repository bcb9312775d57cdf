#pragma once

#include "core/dataset.h"
#include "core/window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Editor of one operation: a product, an operation type and a product kind, chosen
// through the products and operation types lists, which write their pick straight
// into `Edit1`/`ProductId` and `Edit2`/`OperTypeId`. In add mode it also takes the
// price of the operation's first norm, so that a new operation is priced (and
// listed) from the moment it exists.
class TForm10 : public Window {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;     // "Цена операции"
    QLabel* Label1;           // "Марка изделия"
    QLineEdit* Edit1;         // the product's mark, read-only (shows the pick)
    QPushButton* Button3;     // "..." opens the products list in pick mode
    QLabel* Label2;           // "Операция"
    QLineEdit* Edit2;         // the operation type's name, read-only (shows the pick)
    QPushButton* Button4;     // "..." opens the operation types list in pick mode
    QLabel* Label3;           // "Вид"
    QComboBox* ComboBox1;     // product kind: "Готовая продукция" (0), "Заготовки" (1)
    QLabel* Label4;           // "min Цена"
    QLineEdit* Edit3;         // the first norm's price; shown in add mode only
    QPushButton* Button1;     // "Записать"
    QPushButton* Button2;     // "Отмена"

    // Set by the pickers and by the change-mode opening; kept between openings.
    int ProductId = 0;
    int OperTypeId = 0;

    // Stores the first norm of a new operation.
    Command norm_ins;

    void FormActivate();
    void Button1Click();   // save
    void Button3Click();   // pick the product
    void Button4Click();   // pick the operation type

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void insertOperation(const SqlParams& key, const QVariant& firstPrice);
    void updateOperation(const SqlParams& key, const QVariant& operationId);
};
