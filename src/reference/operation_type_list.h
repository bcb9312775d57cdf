#pragma once

#include "core/dataset.h"
#include "core/picks.h"
#include "reference/reference_list.h"

// List of operation types: adds, renames and deletes types through the type editor,
// and in pick mode hands the chosen type back to its opener. Its search field is
// shown only in pick mode.
class TForm8 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    // Shows the list in the mode its opener set; the type chosen, if any.
    std::optional<PickedOperationType> pick() {
        exec();
        return picked_;
    }
    // The type chosen since the list was last shown, if any.
    const std::optional<PickedOperationType>& picked() const { return picked_; }

protected:
    void addRow() override;
    void changeRow() override;
    void pickRow() override;
    void forgetPick() override { picked_.reset(); }
    void deleteRow() override;

private:
    Command deleteType_;
    std::optional<PickedOperationType> picked_;
};
