#pragma once

#include "core/window.h"
#include "history/change_log.h"

#include <QDate>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QLabel;
class QTableView;

namespace history {
class ChangeLinesModel;
}

// "История изменений": the change log of a period for the administrator and the
// economist, filtered by worker, table and database user, with each change in the
// floor's words; or one production record's whole history. Any change of a filter
// lists again. A database without the log lists nothing.
class ChangeHistoryWindow : public Window {
    Q_OBJECT
public:
    explicit ChangeHistoryWindow(QWidget* parent = nullptr);

    QDateEdit* DateFrom;       // the period's first day
    QDateEdit* DateTo;         // the day after its last (not included)
    QComboBox* WorkerBox;      // "Все рабочие" or one worker
    QComboBox* TableBox;       // "Все таблицы" or one table
    QComboBox* UserBox;        // "Все пользователи" or one database user
    QCheckBox* RecordOnly;     // "Только запись №N": shown when opened for a record
    QTableView* ChangesGrid;
    QLabel* NoChanges;         // "Изменений нет", over the grid when nothing is listed
    QPushButton* PrintButton;  // "Печать": the preview of the printed log
    QPushButton* ExcelButton;  // "Excel"
    QPushButton* CloseButton;  // "Выход", Esc

    // Prepares the window for the period with every filter at "all", and lists.
    void showPeriod(const QDate& from, const QDate& to);
    // Prepares the window for one production record's history, and lists.
    void showRecord(long long recordId);

    // What the controls ask for.
    history::ChangeFilter filter() const;
    // Lists again with the controls as they are.
    void reload();
    int lineCount() const;

private:
    void buildControls();
    // What every opening starts from: the export's caption back to "Excel".
    void startOpening();
    void fillChoices();
    void PrintButtonClick();
    void ExcelButtonClick();

    history::ChangeLinesModel* model_;
    std::vector<history::Change> changes_;
    long long recordId_ = 0;
    bool filling_ = false;
};
