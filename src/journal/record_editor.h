#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "journal/record_save.h"

#include <QChar>
#include <QDate>
#include <optional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Editor of one production record: picks worker and operation, takes quantity,
// defects, hours, colour and date, and saves the record together with the worker's
// hours of that day in the time sheet. `Tag` 1 adds a record; any other value changes
// the current row of the journal's current shift dataset.
//
// The journal prepares the editor through `prepareToAdd` or `prepareToChange`, giving
// it what it needs of the journal; the worker list and the operations list, opened
// here in pick mode, hand back what was chosen and the editor writes its own fields.
// Everything nobody sets keeps its value from the last opening.
class TForm11 : public Window {
    Q_OBJECT
public:
    // What the journal gives the editor when it opens it.
    struct Journal {
        Dataset* records = nullptr;   // the current shift dataset: saved into, its row changed
        int shift = 1;                // the shift the record is written to and priced for
        bool dayOff = false;          // "Выходной": the picked operation's price doubles
        QWidget* window = nullptr;    // the editor opens centred over it while it is shown
        QDate closedUntil;            // the journal's closing date: no record is saved on or before it
    };

    explicit TForm11(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;      // "Закрыто мастером"
    QLabel* Label1;            // "ФИО"
    QLineEdit* Edit1;          // worker name; read-only, a click opens the worker pick
    QPushButton* Button3;      // "..." worker pick
    QLabel* Label2;            // "Операция"
    QLineEdit* Edit2;          // "mark; type; kind"; read-only, a click opens the operation pick
    QPushButton* Button4;      // "..." operation pick
    QLabel* Label3;            // "Кол-во"
    QLineEdit* Edit3;          // quantity, digits only
    QLabel* Label7;            // "Время"
    QLineEdit* Edit6;          // hours, digits only
    QLabel* Label6;            // "Цвет"; enabled with Edit5
    QLineEdit* Edit5;          // colour, digits only; enabled for paint operations only
    QLabel* Label5;            // "Дата"
    QDateEdit* DTimeP;         // the record's date
    QLabel* Label4;            // "Брак"
    QLineEdit* Edit4;          // defects, digits only
    QLabel* Label8;            // "Цена база"
    QLineEdit* Edit8;          // base price, display only
    QLabel* Label10;           // "Цена итог"
    QLineEdit* Edit7;          // final price, display only
    QLabel* Label9;            // "Сумма"
    QLineEdit* Edit9;          // quantity × final price, display only
    QPushButton* Button1;      // "Запись", default button
    QPushButton* Button2;      // "Отмена", Esc

    // Text replaced by each save.
    Command SmenaIU;

    // Kept between openings; set by the pickers and by the journal's change opening.
    int WorkerId = 0;          // written to w_id
    int OperationId = 0;       // written to o_id
    int ProductId = 0;         // written to i_id
    int ProductKind = 0;       // naimen of the picked operation; not read here
    double FinalPrice = 0.0;   // price of one piece after the multipliers; becomes cena
    // The base price shown: the one of the row the operations list ended on; none in a
    // change until the list is opened.
    std::optional<double> BasePrice;

    // A new record of the date `date`: the fields emptied, quantities 0.
    void prepareToAdd(const Journal& journal, QDate date);
    // The current row of `journal.records`, which must have one.
    void prepareToChange(const Journal& journal);

    // Handlers.
    void FormActivate();
    void Button3Click();                  // worker pick
    void Button4Click();                  // operation pick
    bool Edit3KeyPress(QChar key) const;  // Edit3, Edit5: true when the key may pass
    bool Edit4KeyPress(QChar key) const;  // Edit4, Edit6: the same rule
    void Edit6Exit();                     // price recomputation
    void Button1Click();                  // save

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    Dataset& recordDataset() const;
    std::optional<record_save::Record> readRecord() const;
    void becomeActiveAgain();
    void rereadAfterSave(Dataset& records);

    Journal journal_;
};
