#pragma once

#include "reference/reference_list.h"

// List of workers: searched by name; adds, changes and deletes workers through the
// worker editor, and in pick mode hands the chosen worker to the record editor.
class TForm5 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);

protected:
    void addRow() override;
    void changeRow() override;
    void pickRow() override;
    void deleteRow() override;
};
