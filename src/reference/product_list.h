#pragma once

#include "core/picks.h"
#include "reference/reference_list.h"

// List of products: searched by mark; a double click opens the product editor, or in
// pick mode hands the product back to its opener. Products are neither added
// nor deleted here, so "Добавить", "Выбрать" and "Удалить" stay hidden.
class TForm3 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the list in the mode its opener set; the product chosen, if any.
    std::optional<PickedProduct> pick() {
        exec();
        return picked_;
    }
    // The product chosen since the list was last shown, if any.
    const std::optional<PickedProduct>& picked() const { return picked_; }

protected:
    void changeRow() override;
    void pickRow() override;
    void forgetPick() override { picked_.reset(); }

private:
    std::optional<PickedProduct> picked_;
};
