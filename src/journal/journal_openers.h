#pragma once

#include "core/picks.h"

#include <QDate>
#include <QtGlobal>
#include <functional>
#include <optional>

// The windows of other features that the journal and its record editor open, shown
// modally by these. The application fills them in when it creates the windows, so the
// journal names none of those windows.
struct JournalOpeners {
    // The reference lists of the menu «Справочники», to maintain their data.
    std::function<void()> workers;          // «Рабочие»
    std::function<void()> products;         // «Изделия»
    std::function<void()> prices;           // «Цены»
    std::function<void()> operationTypes;   // «Операции»
    // The hours time sheet: set to the month and year of the date, then shown.
    std::function<void(QDate)> prepareTimeSheet;
    std::function<void()> showTimeSheet;
    // The reports window on the period from `from` (included) to `to` (excluded).
    std::function<void(QDate from, QDate to)> reports;
    // The change history of a period, and of one record.
    std::function<void(QDate from, QDate to)> changes;
    std::function<void(qint64 recordId)> recordChanges;
    // The record editor's pickers: what was chosen, if anything. The worker picker's
    // caller opens and closes the list's dataset; the operations list opens its own, on
    // the operation given (or its first row), and hands back the base price of the row
    // it ended on too.
    std::function<std::optional<PickedWorker>()> pickWorker;
    std::function<OperationPick(std::optional<int> startAt)> pickOperation;
};

JournalOpeners& journalOpeners();
