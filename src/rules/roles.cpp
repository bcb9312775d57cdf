#include "rules/roles.h"

namespace roles {

namespace {

enum RoleBit : unsigned {
    economist = 1u << static_cast<int>(Role::Economist),
    foreman = 1u << static_cast<int>(Role::Foreman),
    warehouse = 1u << static_cast<int>(Role::Warehouse),
    administrator = 1u << static_cast<int>(Role::Administrator),
};

struct Restriction {
    RoleWindow window;
    const char* control;
    unsigned offFor;            // roles for which the control is disabled
    int entryBeforeOff = -1;    // radio group entry (0-based) selected before disabling
};

// What each role may not use. Everything else stays available to everybody: the
// journal's "Отчеты" menu and "Выход", the reports window's "Детальный отчет по
// продукции" and "Выход". The foreman keeps the journal's grid, but the journal
// itself ignores a foreman's double click (it keeps the role of the run).
constexpr Restriction kRoleMatrix[] = {
    {RoleWindow::Journal, "Button1", economist | warehouse},
    {RoleWindow::Journal, "Button2", economist | foreman | warehouse},
    {RoleWindow::Journal, "Button3", economist | foreman | warehouse},
    {RoleWindow::Journal, "Button8", economist},
    {RoleWindow::Journal, "RadioButton1", economist},
    {RoleWindow::Journal, "RadioButton2", economist},
    {RoleWindow::Journal, "RadioButton3", economist},
    {RoleWindow::Journal, "RadioButton4", economist},
    {RoleWindow::Journal, "CBox1", economist},
    {RoleWindow::Journal, "DateT", economist},
    {RoleWindow::Journal, "DBGrid2", economist},
    {RoleWindow::Journal, "N2", economist | foreman | warehouse},
    {RoleWindow::Journal, "N11", economist | foreman | warehouse},
    // "История изменений" and "История записи": the administrator and the economist.
    {RoleWindow::Journal, "N12", foreman | warehouse},
    {RoleWindow::Journal, "N13", foreman | warehouse},
    // "Закрытие периода": the administrator alone.
    {RoleWindow::Journal, "N14", economist | foreman | warehouse},
    {RoleWindow::Reports, "Button1", foreman | warehouse},
    {RoleWindow::Reports, "Button2", foreman | warehouse},
    {RoleWindow::Reports, "Button4", foreman | warehouse},
    {RoleWindow::Reports, "Button6", foreman | warehouse},
    // Entry 1 is "Готовая продукция": the warehouse reports on finished goods only.
    {RoleWindow::Reports, "RadioGroup1", warehouse, 1},
};

unsigned bitOf(Role role) { return 1u << static_cast<int>(role); }

const Restriction* restrictionOf(RoleWindow window, const QString& control) {
    for (const Restriction& r : kRoleMatrix)
        if (r.window == window && control == QLatin1String(r.control))
            return &r;
    return nullptr;
}

}  // namespace

bool roleMayUse(Role role, RoleWindow window, const QString& control) {
    const Restriction* r = restrictionOf(window, control);
    return !r || !(r->offFor & bitOf(role));
}

int fixedEntry(Role role, RoleWindow window, const QString& control) {
    const Restriction* r = restrictionOf(window, control);
    return r && (r->offFor & bitOf(role)) ? r->entryBeforeOff : -1;
}

QList<RoleRestriction> restrictionsOf(Role role) {
    QList<RoleRestriction> off;
    for (const Restriction& r : kRoleMatrix)
        if (r.offFor & bitOf(role))
            off.append({r.window, r.control, r.entryBeforeOff});
    return off;
}

QList<RoleRestriction> tableControls() {
    QList<RoleRestriction> all;
    for (const Restriction& r : kRoleMatrix)
        all.append({r.window, r.control, r.entryBeforeOff});
    return all;
}

}  // namespace roles
