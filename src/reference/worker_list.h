#pragma once

#include "core/picks.h"
#include "reference/reference_list.h"

// List of workers: searched by name; adds, changes and deletes workers through the
// worker editor, and in pick mode hands the chosen worker back to its opener.
class TForm5 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

    // Shows the list in the mode its opener set; the worker chosen, if any.
    std::optional<PickedWorker> pick() {
        exec();
        return picked_;
    }
    // The worker chosen since the list was last shown, if any.
    const std::optional<PickedWorker>& picked() const { return picked_; }

protected:
    void addRow() override;
    void changeRow() override;
    void pickRow() override;
    void forgetPick() override { picked_.reset(); }
    void deleteRow() override;

private:
    std::optional<PickedWorker> picked_;
};
