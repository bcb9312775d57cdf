#pragma once

#include "reference/reference_list.h"

// List of products: searched by mark; a double click opens the product editor, or in
// pick mode hands the product to the operation editor. Products are neither added
// nor deleted here, so "Добавить", "Выбрать" and "Удалить" stay hidden.
class TForm3 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

protected:
    void changeRow() override;
    void pickRow() override;
};
