/*
 * Owns the application's secondary windows, which live in global pointers, and gives the journal
 * callbacks that open them. createWindows fills the pointers and then installs the callbacks;
 * destroyWindows undoes this in exactly the opposite order. The callbacks capture no window but
 * read the global pointer when called, so they are usable only between those two calls.
 */
#include "app/forms.h"

#include "core/data_module.h"
#include "journal/shift_journal.h"
#include "reference/worker_editor.h"
#include "reference/product_list.h"
#include "reference/operation_list.h"
#include "reference/worker_list.h"
#include "reference/product_editor.h"
#include "reference/operation_type_list.h"
#include "reference/operation_type_editor.h"
#include "reference/operation_editor.h"
#include "journal/record_editor.h"
#include "reports/reports_window.h"
#include "timesheet/timesheet_window.h"
#include "reports/detailed_products_report.h"
#include "timesheet/timesheet_print.h"
#include "reports/workers_report.h"
#include "reports/products_report.h"
#include "reports/detailed_workers_report.h"
#include "reference/norms_window.h"
#include "app/login_window.h"
#include "history/change_history_window.h"
#include "journal/journal_openers.h"

namespace app {

namespace {

// What the journal and its record editor open of the other features' windows.
void giveTheJournalItsOpeners() {
    // A reference to the shared set of callbacks: a copy would be filled here and lost on return.
    JournalOpeners& open = journalOpeners();
    open.workers = [] { Form5->browse(); };
    open.products = [] { Form3->browse(); };
    open.prices = [] { Form4->browse(); };
    open.operationTypes = [] { Form8->browse(); };
    // Only sets the month; the window is opened by showTimeSheet, so the journal calls this one
    // first.
    open.prepareTimeSheet = [](QDate date) { Form19->showMonthOf(date); };
    open.showTimeSheet = [] { Form19->exec(); };
    open.reports = [](QDate from, QDate to) {
        // The period is set before exec, which does not hand control back until the window is
        // closed.
        Form18->setPeriod(from, to);
        Form18->exec();
    };
    open.changes = [](QDate from, QDate to) {
        HistoryWindow->showPeriod(from, to);
        HistoryWindow->exec();
    };
    open.recordChanges = [](qint64 recordId) {
        HistoryWindow->showRecord(recordId);
        HistoryWindow->exec();
    };
    open.pickWorker = [] {
        Form5->enterPickMode(true);
        return Form5->pick();
    };
    // The record editor wants neither "Выбрать" as the default nor the search field
    // left behind.
    open.pickOperation = [](std::optional<int> startAt) {
        Form4->enterPickMode(false);
        // The answer is held in a local so that pick mode can be left after the choice and before
        // returning.
        const OperationPick answer = Form4->pickFrom(startAt);
        Form4->leavePickMode();
        return answer;
    };
}

}  // namespace

// The order here is mirrored in destroyWindows, so a window added to one needs its counterpart in
// the other.
void createWindows() {
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    Form5 = new TForm5;
    Form7 = new TForm7;
    Form8 = new TForm8;
    Form9 = new TForm9;
    Form10 = new TForm10;
    Form11 = new TForm11;
    Form18 = new TForm18;
    Form19 = new TForm19;
    Form21 = new TForm21;
    Form15 = new TForm15;
    Form16 = new TForm16;
    Form17 = new TForm17;
    Form20 = new TForm20;
    Form22 = new TForm22;
    HistoryWindow = new ChangeHistoryWindow;
    // Comes last, so that every window a callback uses exists by the time the journal can call it.
    giveTheJournalItsOpeners();
}

void destroyWindows() {
    // Emptied first, so that no callback is left leading to a window deleted below.
    journalOpeners() = {};
    delete HistoryWindow;
    // Each pointer is cleared right after its delete, so later code sees null rather than a
    // dangling address, and a repeated call deletes only null pointers, which does nothing.
    HistoryWindow = nullptr;
    delete Form22;
    Form22 = nullptr;
    delete Form20;
    Form20 = nullptr;
    delete Form17;
    Form17 = nullptr;
    delete Form16;
    Form16 = nullptr;
    delete Form15;
    Form15 = nullptr;
    delete Form21;
    Form21 = nullptr;
    delete Form19;
    Form19 = nullptr;
    delete Form18;
    Form18 = nullptr;
    delete Form11;
    Form11 = nullptr;
    delete Form10;
    Form10 = nullptr;
    delete Form9;
    Form9 = nullptr;
    delete Form8;
    Form8 = nullptr;
    delete Form7;
    Form7 = nullptr;
    delete Form5;
    Form5 = nullptr;
    delete Form4;
    Form4 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
}

}  // namespace app
