/*
 * Lets the user assemble one operation from a product, an operation type and a kind, and stores it
 * in accounts_dep.oper. The opener calls prepareToAdd or prepareToChange before showing the
 * window; the Tag they set decides which fields are shown and required, and whether saving inserts
 * or updates. The pickers fill a visible text and a hidden id together, and saving checks the
 * texts but stores the ids. Both kinds of save go through reference_save with a duplicate count
 * and a write step, and an update adds the row version that the operations list had read.
 */
#include "reference/operation_editor.h"

#include "core/controls.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "rules/norm_values.h"
#include "reference/operation_type_list.h"
#include "reference/product_list.h"
#include "reference/reference_save.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Type, kind and product together identify an operation; this counts the rows that already have
// all three.
const QString sameOperationCount = QStringLiteral(
    "select count(*) as cnt from accounts_dep.oper where vid = :vid and naimen = :naimen and i_id = :i_id");
// Without the extra condition an operation saved with its key unchanged would count itself as a
// duplicate. It is built from the constant above, which has to stay first, because constants in
// one file are initialized in the order they are defined.
const QString sameOperationCountBesides = sameOperationCount + QStringLiteral(" and id <> :id");
// Finds the id of a row just inserted, which works as long as no two operations share the three
// values.
const QString operationByKey = QStringLiteral(
    "select id from accounts_dep.oper where vid = :vid and naimen = :naimen and i_id = :i_id");
const QString insertFirstNorm = QStringLiteral("insert into accounts_dep.norm (o_id, price) values (:o_id, :price)");

// In PostgreSQL xmin names the transaction that wrote the current state of the row, so it changes
// with every update. "for update" holds the row until the transaction ends, so that nobody can
// change it between this reading and the write.
const QString lockOperation = QStringLiteral("select xmin::text from accounts_dep.oper where id = :id for update");

const QString operationTaken = QStringLiteral("Операция с такими параметрами уже заведена!");

// Opens a list in pick mode for this editor, and undoes the pick-mode settings the
// editor does not want to leave behind; what the list handed back, if anything.
template <class List>
auto pickFrom(List& list, Dataset& rows) {
    rows.open();
    list.enterPickMode(false);
    // The pick is kept in a variable of its own, so it outlives the closing of the rows it was
    // read from.
    const auto picked = list.pick();
    list.leavePickMode();
    rows.close();
    return picked;
}

// A field that shows a pick but takes neither typing nor focus. Its text can therefore change only
// in code, which keeps it in step with the id stored beside it.
QLineEdit* pickedNameField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFrame(false);
    return edit;
}

}  // namespace

TForm10::TForm10(QWidget* parent) : Window(parent), norm_ins(DataModule6->ADO_DB, QStringLiteral("norm_ins")) {
    // The statement stays the same for the life of the window; insertOperation only sets its
    // parameters.
    norm_ins.setSql(insertFirstNorm);
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QString());
    setSizeGripEnabled(true);
    resize(473, 162);

    GroupBox1 = new QGroupBox(QStringLiteral("Цена операции"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = font();
    bold.setBold(true);
    GroupBox1->setFont(bold);  // the caption and the labels; the fields get the plain font back below

    Label1 = controls::label(GroupBox1, "Label1", QStringLiteral("Марка изделия"));
    Edit1 = pickedNameField(QStringLiteral("Edit1"), GroupBox1);
    Edit1->setFixedWidth(329);
    Button3 = controls::button(GroupBox1, "Button3", QStringLiteral("..."));
    Label2 = controls::label(GroupBox1, "Label2", QStringLiteral("Операция"));
    Edit2 = pickedNameField(QStringLiteral("Edit2"), GroupBox1);
    Button4 = controls::button(GroupBox1, "Button4", QStringLiteral("..."));
    Label3 = controls::label(GroupBox1, "Label3", QStringLiteral("Вид"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")});
    ComboBox1->setCurrentIndex(0);
    Label4 = controls::label(GroupBox1, "Label4", QStringLiteral("min Цена"));
    Edit3 = new QLineEdit(GroupBox1);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(20);

    // Regular, said outright: a font that leaves the weight open would take the bold of
    // the group box.
    QFont plain = font();
    plain.setBold(false);
    for (QWidget* field :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(ComboBox1),
          static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4)})
        field->setFont(plain);

    // Margins kept small, so that the lines and the buttons fit the window's 473 × 162.
    auto* grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Button3, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Button4, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(ComboBox1, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(Edit3, 3, 1);
    for (QPushButton* b : {Button3, Button4})
        b->setFixedSize(22, 21);

    Button1 = controls::button(this, "Button1", QStringLiteral("Записать"));
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2 = controls::button(this, "Button2", QStringLiteral("Отмена"));
    // A focused button with auto-default on takes Enter for itself. With it off here and on the
    // two "..." buttons, Enter on them falls through to the default button, "Записать".
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    setTabOrder(Button3, Button4);
    setTabOrder(Button4, ComboBox1);
    setTabOrder(ComboBox1, Edit3);

    connect(Button1, &QPushButton::clicked, this, app::slot([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, app::slot([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, app::slot([this] { Button4Click(); }));
}

// Puts the focus on the product picker, the first step of filling in the window. It runs on
// showing, on activation and after either picker closes.
void TForm10::FormActivate() { Button3->setFocus(); }

// ProductId and OperTypeId keep their values from the previous opening. The emptied Edit1 and
// Edit2 guard against storing them: Button1Click refuses to save until both have a text again, and
// a pick sets text and id together.
void TForm10::prepareToAdd() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    ComboBox1->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    Tag = 1;
}

// The ids have to belong to the texts given with them, since only the ids are stored. `kind` is
// both the index in ComboBox1 and the stored value, 0 or 1. Edit3 is left alone because this mode
// neither shows nor reads it.
void TForm10::prepareToChange(int productId, const QString& mark, int operTypeId, const QString& typeName, int kind) {
    setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    Tag = 2;
    Edit1->setText(mark);
    Edit2->setText(typeName);
    ComboBox1->setCurrentIndex(kind);
    ProductId = productId;
    OperTypeId = operTypeId;
}

// When the list closes without a choice, the earlier mark and id both stay as they were.
void TForm10::Button3Click() {
    if (const auto product = pickFrom(*Form3, DataModule6->Izdel)) {
        Edit1->setText(product->mark);
        ProductId = product->id;
    }
    FormActivate();
}

void TForm10::Button4Click() {
    if (const auto type = pickFrom(*Form8, DataModule6->Vid_oper)) {
        Edit2->setText(type->name);
        OperTypeId = type->id;
    }
    FormActivate();
}

// Checks the fields, then hands reference_save the duplicate check and the write. The price is
// required only when adding, and a field holding nothing but spaces counts as empty.
void TForm10::Button1Click() {
    const bool adding = Tag == 1;
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty()
        || (adding && Edit3->text().trimmed().isEmpty())) {
        msg::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    QVariant firstPrice;
    if (adding) {
        // The price is read by the rules of the user's locale, before anything touches the
        // database, so a mistyped number leaves no trace there.
        const norm_values::Typed price = norm_values::parse(norm_values::Column::Price, Edit3->text(), QLocale(),
                                                            QStringLiteral("min Цена"));
        if (!price.ok()) {
            msg::error(price.error);
            return;
        }
        firstPrice = price.value;
    }
    const int kind = ComboBox1->currentIndex();
    // The column names mislead: `vid` takes the operation type's id and `naimen` the kind. Type 3
    // with "Заготовки" for product 7 gives vid = 3, naimen = 1, i_id = 7.
    const SqlParams key{
        {QStringLiteral("vid"), OperTypeId}, {QStringLiteral("naimen"), kind}, {QStringLiteral("i_id"), ProductId}};
    Dataset& operations = DataModule6->Oper;
    // The operation being changed is the current row of the operations list, so that row must not
    // move while the editor is open. When adding, this id is read but not used.
    const QVariant currentId = operations.value(QStringLiteral("id"));
    SqlParams checked = key;
    if (!adding)
        checked.append({QStringLiteral("id"), currentId});
    reference_save::Save save;
    save.duplicateCount = adding ? sameOperationCount : sameOperationCountBesides;
    save.duplicateParams = checked;
    // Only an existing row can have been changed by someone else in the meantime, so a new
    // operation carries no version to compare.
    if (!adding)
        save.change = reference_save::Change{lockOperation, currentId, operations.value(QStringLiteral("row_version")).toString()};
    // The lambda refers to local variables of this method, so it may only run before the method
    // returns.
    save.write = [&] {
        if (adding)
            insertOperation(key, firstPrice);
        else
            updateOperation(key, currentId);
    };
    reference_save::conclude(*this, reference_save::save(DataModule6->ADO_DB, save), operationTaken,
                             [&operations] { operations.reopen(); });
}

void TForm10::insertOperation(const SqlParams& key, const QVariant& firstPrice) {
    // The operation and its first norm go in together, so the new operation is priced
    // and listed from the start, or not there at all.
    Transaction tx(DataModule6->ADO_DB);
    Command& insert = DataModule6->Oper_ins;
    // The names in `key` serve as parameter names in the insert, the lookup below and the update,
    // so renaming one means changing all these statements.
    for (const auto& [name, value] : key)
        insert.setParam(name, value);
    insert.execute(QStringLiteral("Запись новой операции"));

    // Control is shared with other windows, such as the operations list. It is closed before it
    // gets a new statement and closed again once the id has been copied out.
    Dataset& control = DataModule6->Control;
    control.close();
    control.setSql(operationByKey);
    for (const auto& [name, value] : key)
        control.setParam(name, value);
    control.setAction(QStringLiteral("Чтение новой операции"));
    control.open();
    const QVariant operationId = control.value(QStringLiteral("id"));
    control.close();

    // The norm refers to its operation by id, so it can only be written after the lookup.
    norm_ins.setParam(QStringLiteral("o_id"), operationId);
    norm_ins.setParam(QStringLiteral("price"), firstPrice);
    norm_ins.execute(QStringLiteral("Запись первого норматива операции"));
    tx.commit();
}

// `key` holds the new values, which may differ from those in the table, so the row's id is passed
// separately.
void TForm10::updateOperation(const SqlParams& key, const QVariant& operationId) {
    Command& update = DataModule6->Oper_ed;
    for (const auto& [name, value] : key)
        update.setParam(name, value);
    update.setParam(QStringLiteral("id"), operationId);
    update.execute(QStringLiteral("Изменение операции"));
}

void TForm10::showEvent(QShowEvent* e) {
    // The first norm's price is asked only when the operation is created.
    Label4->setVisible(Tag == 1);
    Edit3->setVisible(Tag == 1);
    Window::showEvent(e);
    FormActivate();
}

// Coming back from another window also moves the focus to the product picker. The event still goes
// on to the base class, which does the normal handling.
bool TForm10::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(e);
}
