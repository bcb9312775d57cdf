/*
 * Builds one connection with the shared datasets and commands bound to it, then lets the
 * registered setup function fill in their statements. That function sits in a file-level pointer,
 * so setting it affects only modules constructed afterwards. Callers then pick a shift's dataset
 * by number or run counting queries through the shared `Control`.
 */
#include "core/data_module.h"

TDataModule6* DataModule6 = nullptr;

namespace {
TDataModule6::Setup gSetup = nullptr;
}  // namespace

TDataModule6::TDataModule6(const QString& connectionName, QObject* parent)
    : QObject(parent),
      ADO_DB(connectionName),
      Control(ADO_DB, QStringLiteral("Control"), this),
      DelSmena(ADO_DB, QStringLiteral("DelSmena")),
      SQL_exec(ADO_DB, QStringLiteral("SQL_exec")),
      Smena1(ADO_DB, QStringLiteral("Smena1"), this),
      Smena2(ADO_DB, QStringLiteral("Smena2"), this),
      Smena3(ADO_DB, QStringLiteral("Smena3"), this),
      Smena4(ADO_DB, QStringLiteral("Smena4"), this),
      Workers(ADO_DB, QStringLiteral("Workers"), this),
      Izdel(ADO_DB, QStringLiteral("Izdel"), this),
      Vid_oper(ADO_DB, QStringLiteral("Vid_oper"), this),
      Oper(ADO_DB, QStringLiteral("Oper"), this),
      Oper_ins(ADO_DB, QStringLiteral("Oper_ins")),
      Oper_ed(ADO_DB, QStringLiteral("Oper_ed")),
      Oper_del(ADO_DB, QStringLiteral("Oper_del")),
      H_Tabel_1(ADO_DB, QStringLiteral("H_Tabel_1"), this),
      H_Tabel_2(ADO_DB, QStringLiteral("H_Tabel_2"), this),
      H_Tabel_3(ADO_DB, QStringLiteral("H_Tabel_3"), this),
      H_Tabel_ins(ADO_DB, QStringLiteral("H_Tabel_ins")) {
    setObjectName(QStringLiteral("DataModule6"));
    // Runs last, when every member exists, so the setup may touch any of them.
    if (gSetup)
        gSetup(*this);
}

void TDataModule6::setSetup(Setup setup) { gSetup = setup; }

// The datasets are closed before the connection goes (members die in reverse order).
TDataModule6::~TDataModule6() = default;

Dataset& TDataModule6::shiftDataset(int shift) {
    switch (shift) {
    case 2:
        return Smena2;
    case 3:
        return Smena3;
    case 4:
        return Smena4;
    default:
        return Smena1;
    }
}

Refusable<int> TDataModule6::CheckDuplicate(const QString& statement, const SqlParams& params, const QString& message) {
    // `open()` does nothing on an open dataset, so an earlier result is closed first. The text
    // goes before the parameters because `setSql` clears them.
    Control.close();
    Control.setSql(statement);
    for (const auto& [name, value] : params)
        Control.setParam(name, value);
    Control.setAction(QStringLiteral("Проверка на повтор"));
    // Declared before `open()`, so `Control` is closed on both returns and also if opening throws.
    const CloseAtScopeEnd closes(Control);
    Control.open();
    // A result without rows gives an invalid value, which reads as 0; a count of 2 returns 1 with
    // the message.
    if (Control.value(QStringLiteral("cnt")).toInt() == 0)
        return {0};
    return {1, {message}};
}
