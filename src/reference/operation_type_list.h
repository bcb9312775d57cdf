#pragma once

#include "core/dataset.h"
#include "reference/reference_list.h"

// List of operation types: adds, renames and deletes types through the type editor,
// and in pick mode hands the chosen type to the operation editor. Its search field is
// shown only in pick mode.
class TForm8 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

protected:
    void addRow() override;
    void changeRow() override;
    void pickRow() override;
    void deleteRow() override;

private:
    Command deleteType_;
};
