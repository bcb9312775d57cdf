#include "reference/operation_editor.h"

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

TForm10::TForm10(QWidget* parent) : Window(parent) {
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

    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm10::FormActivate() {
    Button3->setFocus();
}

void TForm10::Button1Click() {}
void TForm10::Button3Click() {}
void TForm10::Button4Click() {}

void TForm10::showEvent(QShowEvent* e) {
    Window::showEvent(e);
    FormActivate();
}

bool TForm10::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return Window::event(e);
}
