#include "reference/operation_editor.h"

#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "core/message_box.h"
#include "rules/norm_values.h"
#include "reference/operation_type_list.h"
#include "reference/product_list.h"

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

const QString sameOperationCount = QStringLiteral(
    "select count(*) as cnt from accounts_dep.oper where vid = :vid and naimen = :naimen and i_id = :i_id");
const QString sameOperationCountBesides = sameOperationCount + QStringLiteral(" and id <> :id");
const QString operationByKey = QStringLiteral(
    "select id from accounts_dep.oper where vid = :vid and naimen = :naimen and i_id = :i_id");
const QString insertFirstNorm = QStringLiteral("insert into accounts_dep.norm (o_id, price) values (:o_id, :price)");

const QString operationTaken = QStringLiteral("Операция с такими параметрами уже заведена!");

// Opens a list in pick mode for this editor, and undoes the pick-mode settings the
// editor does not want to leave behind.
void pickFrom(ReferenceList* list, Dataset& rows) {
    list->Tag = 1;
    rows.open();
    list->Button2->setText(QStringLiteral("Выбрать"));
    list->Button1->setVisible(false);
    list->Button3->setVisible(false);
    list->Button2->setDefault(true);
    list->Edit1->setVisible(true);
    list->Edit1->clear();
    list->exec();
    list->Button2->setDefault(false);
    list->Edit1->setVisible(false);
    rows.close();
}

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLineEdit* pickedNameField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFrame(false);
    return edit;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

TForm10::TForm10(QWidget* parent) : Window(parent), norm_ins(DataModule6->ADO_DB, QStringLiteral("norm_ins")) {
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

    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Марка изделия"), GroupBox1);
    Edit1 = pickedNameField(QStringLiteral("Edit1"), GroupBox1);
    Edit1->setFixedWidth(329);
    Button3 = button(QStringLiteral("Button3"), QStringLiteral("..."), GroupBox1);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Операция"), GroupBox1);
    Edit2 = pickedNameField(QStringLiteral("Edit2"), GroupBox1);
    Button4 = button(QStringLiteral("Button4"), QStringLiteral("..."), GroupBox1);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Вид"), GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")});
    ComboBox1->setCurrentIndex(0);
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("min Цена"), GroupBox1);
    Edit3 = new QLineEdit(GroupBox1);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(20);

    for (QWidget* field : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                           static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(Edit3),
                           static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4)})
        field->setFont(font());

    auto* grid = new QGridLayout(GroupBox1);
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
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);

    Button1 = button(QStringLiteral("Button1"), QStringLiteral("Записать"), this);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("Отмена"), this);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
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

void TForm10::FormActivate() {
    Button3->setFocus();
}

void TForm10::Button3Click() {
    pickFrom(Form3, DataModule6->Izdel);
    FormActivate();
}

void TForm10::Button4Click() {
    pickFrom(Form8, DataModule6->Vid_oper);
    FormActivate();
}

void TForm10::Button1Click() {
    const bool adding = Tag == 1;
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty() ||
        (adding && Edit3->text().trimmed().isEmpty())) {
        msg::error(QStringLiteral("Все поля должны быть заполнены!"));
        return;
    }
    QVariant firstPrice;
    if (adding) {
        const norm_values::Typed price =
            norm_values::parse(norm_values::Column::Price, Edit3->text(), QLocale(), QStringLiteral("min Цена"));
        if (!price.ok()) {
            msg::error(price.error);
            return;
        }
        firstPrice = price.value;
    }
    const int kind = ComboBox1->currentIndex();
    const SqlParams key{{QStringLiteral("vid"), OperTypeId},
                        {QStringLiteral("naimen"), kind},
                        {QStringLiteral("i_id"), ProductId}};
    Dataset& operations = DataModule6->Oper;
    const QVariant currentId = operations.value(QStringLiteral("id"));
    SqlParams checked = key;
    if (!adding)
        checked.append({QStringLiteral("id"), currentId});
    if (DataModule6->CheckDuplicate(adding ? sameOperationCount : sameOperationCountBesides, checked, operationTaken))
        return;

    try {
        if (adding)
            insertOperation(key, firstPrice);
        else
            updateOperation(key, currentId);
    } catch (const DbError& e) {
        // Another client wrote an operation with these parameters a moment after the
        // check above; an insert's transaction has rolled back by now, with its norm.
        if (!e.isUniqueViolation())
            throw;
        msg::error(operationTaken);
        return;
    }
    operations.reopen();
    accept();
}

void TForm10::insertOperation(const SqlParams& key, const QVariant& firstPrice) {
    // The operation and its first norm go in together, so the new operation is priced
    // and listed from the start, or not there at all.
    Transaction tx(DataModule6->ADO_DB);
    Command& insert = DataModule6->Oper_ins;
    for (const auto& [name, value] : key)
        insert.setParam(name, value);
    insert.execute(QStringLiteral("Запись новой операции"));

    Dataset& control = DataModule6->Control;
    control.close();
    control.setSql(operationByKey);
    for (const auto& [name, value] : key)
        control.setParam(name, value);
    control.setAction(QStringLiteral("Чтение новой операции"));
    control.open();
    const QVariant operationId = control.value(QStringLiteral("id"));
    control.close();

    norm_ins.setParam(QStringLiteral("o_id"), operationId);
    norm_ins.setParam(QStringLiteral("price"), firstPrice);
    norm_ins.execute(QStringLiteral("Запись первого норматива операции"));
    tx.commit();
}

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

bool TForm10::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(e);
}
