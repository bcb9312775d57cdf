#include "reference/norms_window.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "reference/norm_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

const QString normsOfOperation = QStringLiteral(
    "select id, o_id, norma, price, prize from accounts_dep.norm where o_id = :o_id order by norma, id");
const QString insertNorm = QStringLiteral(
    "insert into accounts_dep.norm (o_id, norma, price, prize) values (:o_id, :norma, :price, :prize) returning id");
// Only the cells typed into are written (%1 is "field = :field" for each of them, the
// field names the program's own): a cell another client changed since this window read
// the row keeps that client's value. A norm another client deleted meanwhile is not
// there to update, which the returned id tells.
const QString updateNorm = QStringLiteral("update accounts_dep.norm set %1 where id = :id returning id");
// The last norm of an operation is never deleted, also when two clients delete the
// operation's norms at once: the norms of the operation are locked first (in the order
// of their ids, as every deleter takes them), and counted as they are once the locks are
// held, so the second deleter sees the first one's deletion and leaves the last norm.
const QString deleteNorm = QStringLiteral(
    "with siblings as (select id from accounts_dep.norm"
    "                  where o_id = (select o_id from accounts_dep.norm where id = :id)"
    "                  order by id for update)"
    " delete from accounts_dep.norm where id = :id and (select count(*) from siblings) > 1");
const QString kNormGone = QStringLiteral("Норматив удален другим пользователем, изменение не записано!");

QString assignments(const QMap<QString, QVariant>& values) {
    QStringList parts;
    for (auto it = values.begin(); it != values.end(); ++it)
        parts.append(it.key() + QStringLiteral(" = :") + it.key());
    return parts.join(QStringLiteral(", "));
}

SqlParams normParams(const QMap<QString, QVariant>& values) {
    SqlParams params;
    for (auto it = values.begin(); it != values.end(); ++it)
        params.append({it.key(), it.value()});
    return params;
}

}  // namespace

TForm22::TForm22(QWidget* parent)
    : Window(parent), norm(DataModule6->ADO_DB, QStringLiteral("norm"), this), model_(new NormModel(this)) {
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Норматив"));
    setFont(app::windowFont());
    norm.setSql(normsOfOperation);
    norm.setAction(QStringLiteral("Загрузка нормативов операции"));

    setFixedSize(365, 278);
    DBGrid1 = new NormGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model_);
    DBGrid1->setGeometry(0, 0, 365, 241);
    DBGrid1->setColumnWidth(0, 133);
    DBGrid1->setColumnWidth(1, 105);
    DBGrid1->setColumnWidth(2, 82);

    Button2 = controls::button(this, QStringLiteral("Button2"), QStringLiteral("Удалить"), QRect(8, 248, 75, 25),
                               controls::Enter::NotPressed);
    Button1 = controls::button(this, QStringLiteral("Button1"), QStringLiteral("Сохранить"),
                               QRect(365 - 83, 248, 75, 25));
    Button1->setDefault(true);

    connect(DBGrid1, &NormGrid::cellLeft, this, [this](const QModelIndex& left, const QModelIndex& entered) {
        app::guarded([&] { DBGrid1ColExit(left, entered); });
    });
    connect(DBGrid1, &NormGrid::cellEntered, this, [this] { DBGrid1ColEnter(); });
    connect(Button2, &QPushButton::clicked, this, app::slot([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
}

int TForm22::operationId() const { return norm.param(QStringLiteral("o_id")).toInt(); }

void TForm22::readNormsOf(const QVariant& operationId) {
    norm.close();
    norm.setParam(QStringLiteral("o_id"), operationId);
    norm.open();
}

void TForm22::showEvent(QShowEvent* event) {
    // Each showing starts from the norms as the opener loaded them; a change left
    // pending when the window was last closed by its close box is dropped here.
    model_->load(norm);
    Window::showEvent(event);
    DBGrid1->placeCurrent(0, 0);
    DBGrid1->setFocus();
}

void TForm22::keyPressEvent(QKeyEvent* event) {
    // Esc, like Enter, means "Сохранить"; only the close box leaves without storing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        app::guarded([this] { Button1Click(); });
        return;
    }
    Window::keyPressEvent(event);
}

void TForm22::DBGrid1ColEnter() { model_->setCurrentRow(DBGrid1->currentIndex().row()); }

void TForm22::DBGrid1ColExit(const QModelIndex& left, const QModelIndex& entered) {
    (void)entered;  // the grid's current cell follows its norm through the refresh
    if (model_->pendingRow() < 0) {
        DBGrid1ColEnter();
        return;
    }
    QVariant stored;
    try {
        stored = storePending();
    } catch (...) {
        // The row the server refused stays as typed, and the grid on it.
        DBGrid1->holdAt(left);
        throw;
    }
    refreshNorms(stored);
}

QVariant TForm22::storePending() {
    const int row = model_->pendingRow();
    if (row < 0)
        return {};
    Connection& db = DataModule6->ADO_DB;
    QVariant newId;
    if (model_->isNewRow(row)) {
        SqlParams params = normParams(model_->pendingValues());
        params.append({QStringLiteral("o_id"), operationId()});
        QSqlQuery inserted = db.exec(insertNorm, params, QStringLiteral("Запись нового норматива"));
        if (inserted.next())
            newId = inserted.value(0);
    } else {
        const QMap<QString, QVariant> edited = model_->editedValues();
        SqlParams params = normParams(edited);
        params.append({QStringLiteral("id"), model_->rowId(row)});
        QSqlQuery updated = db.exec(updateNorm.arg(assignments(edited)), params, QStringLiteral("Запись норматива"));
        if (!updated.next()) {
            model_->dropPending();
            msg::error(kNormGone);
            return newId;
        }
    }
    model_->dropPending();
    return newId;
}

void TForm22::refreshNorms(const QVariant& storedNewRow) {
    const QModelIndex current = DBGrid1->currentIndex();
    QVariant currentId = model_->rowId(current.row());
    if (!currentId.isValid() && current.isValid() && storedNewRow.isValid() && model_->isNewRow(current.row()))
        currentId = storedNewRow;
    norm.reopen();
    if (!model_->refresh(norm, storedNewRow)) {
        // Another client changed the rows: find the norm again, or stay at the row number.
        int row = model_->rowOf(currentId);
        if (row < 0)
            row = std::min(std::max(current.row(), 0), model_->rowCount() - 1);
        DBGrid1->placeCurrent(row, std::max(current.column(), 0));
    }
    DBGrid1ColEnter();
}

void TForm22::Button2Click() {
    DBGrid1->delegate()->finishEditing();
    const QModelIndex current = DBGrid1->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (model_->isNewRow(row)) {
        // A norm not stored yet is only dropped.
        model_->dropPending();
    } else if (model_->storedRows() > 1) {
        model_->dropPending();
        DataModule6->ADO_DB.exec(deleteNorm, {{QStringLiteral("id"), model_->rowId(row)}},
                                 QStringLiteral("Удаление норматива"));
    }
    storePending();
    norm.reopen();
    model_->load(norm);
    // The next norm takes the deleted one's place, or the last one when it was the last.
    const int place = model_->isNewRow(row) ? model_->storedRows() : std::min(row, model_->storedRows() - 1);
    DBGrid1->placeCurrent(std::max(place, 0), std::max(current.column(), 0));
}

void TForm22::Button1Click() {
    if (!DBGrid1->delegate()->finishEditing())
        return;  // the typed value was refused (its message is shown); the user corrects it
    storePending();
    Dataset& operations = DataModule6->Oper;
    const int recNo = operations.recNo();
    operations.reopen();
    if (!operations.isEmpty())
        operations.setRecNo(recNo);
    accept();
}
