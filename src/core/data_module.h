#pragma once

#include "core/connection.h"
#include "core/dataset.h"
#include "rules/refusal.h"

#include <QObject>

// The data module: the one connection `ADO_DB` and the datasets and commands that
// several windows share. Each subsystem fills in the statements of its own datasets
// (see the configure functions below), so they live next to the code that uses them.
class TDataModule6 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule6(const QString& connectionName = QStringLiteral("ADO_DB"), QObject* parent = nullptr);
    ~TDataModule6() override;

    // Fills in the statements of the subsystems' datasets; the data modules made after
    // it is set get them. The application sets it at start, before the first one.
    using Setup = void (*)(TDataModule6&);
    static void setSetup(Setup setup);

    Connection ADO_DB;

    // Scratch query and command: each use sets the text first.
    Dataset Control;
    Command DelSmena;
    Command SQL_exec;

    // Records of one date per shift (1, 2, 3, and 4 for overtime).
    Dataset Smena1;
    Dataset Smena2;
    Dataset Smena3;
    Dataset Smena4;

    Dataset Workers;
    Dataset Izdel;
    Dataset Vid_oper;
    Dataset Oper;
    Command Oper_ins;
    Command Oper_ed;
    Command Oper_del;

    // Hours time sheet of one month for shifts 1, 2, 3.
    Dataset H_Tabel_1;
    Dataset H_Tabel_2;
    Dataset H_Tabel_3;
    Command H_Tabel_ins;

    // The dataset of a shift number; any number other than 2, 3 and 4 gives shift 1.
    Dataset& shiftDataset(int shift);

    // Runs a counting statement (result column `cnt`) on `Control`; when it counts
    // anything the value is 1 and `message` is its refusal (for the window to show:
    // "Ошибка", stop icon), otherwise 0 and no refusal.
    // Values typed by a user travel in `params`, never in the statement text.
    Refusable<int> CheckDuplicate(const QString& statement, const SqlParams& params, const QString& message);
    Refusable<int> CheckDuplicate(const QString& statement, const QString& message) {
        return CheckDuplicate(statement, {}, message);
    }
};


// The program's one data module, created at start and kept for the whole run.
extern TDataModule6* DataModule6;
