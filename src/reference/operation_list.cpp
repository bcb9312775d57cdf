#include "reference/operation_list.h"

#include "core/controls.h"
#include "core/message_box.h"
#include "core/data_module.h"
#include "reference/named_by_records.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "rules/operation_text.h"
#include "rules/prices.h"
#include "rules/number_value.h"
#include "reference/norms_window.h"
#include "reference/operation_editor.h"
#include "reports/excel_export.h"
#include "reports/export_progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every operation, priced or not, for the price list. Its price is the one the list
// shows, the lowest price of its norms (null for an operation without norms): the
// operation's own column `cena_new` is 0 on every row, since nothing ever sets it.
const QString allOperations = QStringLiteral(
    "select izdel.MARKA, vid_oper.VID, oper.NAIMEN,"
    " case when oper.naimen = 0 then 'Готовая продукция' else 'Заготовки' end as nmn,"
    " (select min(norm.price) from accounts_dep.norm where norm.o_id = oper.id)::numeric as cena,"
    " oper.id, oper.i_id, oper.VID as oper_vid"
    " from accounts_dep.OPER, accounts_dep.IZDEL, accounts_dep.VID_OPER"
    " where OPER.i_id=IZDEL.id and oper.vid=vid_oper.id"
    " order by izdel.marka, vid_oper.vid, oper.naimen");

const QString productMark = QStringLiteral("select marka from accounts_dep.izdel where id = :id");

}  // namespace

TForm4::TForm4(QWidget* parent)
    : ReferenceList(DataModule6->Oper, parent), XLS_Rep(DataModule6->ADO_DB, QStringLiteral("XLS_Rep"), this) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Операции"));
    XLS_Rep.setSql(allOperations);
    XLS_Rep.setAction(QStringLiteral("Загрузка прайс-листа"));
    // The price list writes the mark, the operation, its price and its kind (from
    // naimen); the statement's other columns are not read.
    XLS_Rep.setFieldsLeftOut({QStringLiteral("nmn"), QStringLiteral("id"), QStringLiteral("i_id"),
                              QStringLiteral("oper_vid")});

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // The mark takes the standard width of its field (izdel.marka as this query
    // delivers it: up to 50 characters).
    constexpr int kMarkCharacters = 50;
    const QString markTitle = QStringLiteral("Марка");
    setColumns({{QStringLiteral("marka"), markTitle, DBGrid1->standardColumnWidth(kMarkCharacters, markTitle)},
                {QStringLiteral("vid"), QStringLiteral("Опреция"), 243},
                {QStringLiteral("cena"), QStringLiteral("Цена (min)"), 74, right},
                {QStringLiteral("nmn"), QStringLiteral("Вид"), 139},
                {QStringLiteral("id"), QString(), 0, left, false},
                {QStringLiteral("i_id"), QString(), 0, left, false},
                {QStringLiteral("oper_vid"), QString(), 0, left, false},
                {QStringLiteral("norma"), QStringLiteral("Нормы (шт.)"), 76, right}});
    // The lowest price reads as every price does: rounded to 4 decimals, the user's separator.
    DBGrid1->datasetModel()->setCellStyle([](const DatasetModel& model, int row, const QString& field, int role) {
        if (field != u"cena" || role != Qt::DisplayRole)
            return QVariant();
        const QVariant price = model.dataset()->valueAt(row, field);
        if (price.isNull())
            return QVariant(QString());
        // A stored value that is no number is shown as it is, never as a price of 0.
        const auto number = numbers::toDouble(price);
        return QVariant(number ? prices::priceText(*number) : price.toString());
    });
    setSearchColumn(QStringLiteral("marka"));
    setSearchKeys(SearchKeys::TypingOnly);
    setBlankSearchShowsAll(true);
    setDeleteQuestion(QStringLiteral("Удалить операцию?"));

    Button5 = controls::button(this, QStringLiteral("Button5"), QStringLiteral("Excel"), controls::Enter::NotPressed);
    CheckBox1 = new QCheckBox(QStringLiteral("Цены"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    QFont bold = CheckBox1->font();
    bold.setBold(true);
    CheckBox1->setFont(bold);
    CheckBox1->setChecked(false);
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);

    // The grid on top; below it, from the left: add, change, delete, Excel, "Цены",
    // the search field, and "Выход" at the right edge. Every control has its fixed
    // place: "Excel" keeps its 42 pixels while its caption shows the export's progress
    // (which it then cuts at its edge), so nothing in the row ever moves.
    setFixedSize(865, 478);
    DBGrid1->setGeometry(0, 0, 865, 447);
    constexpr int kRowTop = 447 + 3;
    Button1->setGeometry(2, kRowTop, 75, 25);
    Button2->setGeometry(79, kRowTop, 75, 25);
    Button3->setGeometry(156, kRowTop, 75, 25);
    Button5->setGeometry(233, kRowTop, 42, 25);
    CheckBox1->setGeometry(283, kRowTop, 60, 25);
    Edit1->setGeometry(351, kRowTop + 2, 321, 21);
    Button4->setGeometry(865 - 77, kRowTop, 75, 25);

    setTabOrder(Edit1, DBGrid1);
    setTabOrder(DBGrid1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, Button5);
    setTabOrder(Button5, CheckBox1);

    connect(Button5, &QPushButton::clicked, this, app::slot([this] { Button5Click(); }));
}

void TForm4::addRow() {
    Form10->prepareToAdd();
    showEditor(Form10);
}

void TForm4::changeRow() {
    const Dataset& oper = dataset();
    Form10->prepareToChange(
        oper.value(QStringLiteral("i_id")).toInt(), oper.value(QStringLiteral("marka")).toString().trimmed(),
        oper.value(QStringLiteral("oper_vid")).toInt(), oper.value(QStringLiteral("vid")).toString().trimmed(),
        oper.value(QStringLiteral("naimen")).toInt());
    showEditor(Form10);
}

void TForm4::pickRow() {
    const Dataset& oper = dataset();
    PickedOperation picked;
    picked.operationId = oper.value(QStringLiteral("id")).toInt();
    picked.productId = oper.value(QStringLiteral("i_id")).toInt();
    picked.kind = oper.value(QStringLiteral("naimen")).toInt();
    picked.basePrice = numbers::requireDouble(oper.value(QStringLiteral("cena")), QStringLiteral("Цена (min)"));

    Dataset& control = DataModule6->Control;
    control.close();
    control.setSql(productMark);
    control.setParam(QStringLiteral("id"), picked.productId);
    control.setAction(QStringLiteral("Чтение марки изделия"));
    QString mark;
    {
        control.open();
        const CloseAtScopeEnd closes(control);
        mark = control.value(QStringLiteral("marka")).toString();
    }
    picked.text = operation_text::compose(mark, oper.value(QStringLiteral("vid")).toString(), picked.kind);
    picked_ = picked;
}

OperationPick TForm4::pickFrom(std::optional<int> startAt) {
    Dataset& operations = dataset();
    if (startAt)
        operations.close();
    operations.open();
    if (startAt)
        operations.locate(QStringLiteral("id"), *startAt);
    else
        operations.first();
    OperationPick answer{pick(), std::nullopt};
    // Switching the search filter off would move to the first operation; the row the
    // list ended on stays current.
    const QVariant current = operations.value(QStringLiteral("id"));
    operations.setFiltered(false);
    if (current.isValid())
        operations.locate(QStringLiteral("id"), current);
    if (const QVariant base = operations.value(QStringLiteral("cena")); base.isValid())
        answer.currentBasePrice = numbers::requireDouble(base, QStringLiteral("Цена база"));
    return answer;
}

void TForm4::deleteRow() {
    const QVariant id = dataset().value(QStringLiteral("id"));
    if (!named_by_records::deleteUnlessNamed(DataModule6->ADO_DB, named_by_records::Reference::Operation, id.toInt(),
                                             [&id] {
                                                 DataModule6->Oper_del.setParam(QStringLiteral("id"), id);
                                                 DataModule6->Oper_del.execute(QStringLiteral("Удаление операции"));
                                             }))
        return;
    reopenAtFirstRow();
}

void TForm4::DBGrid1DblClick() {
    if (!pickMode() && CheckBox1->isChecked())
        openNorms();
    else
        Button2Click();
}

void TForm4::openNorms() {
    if (dataset().isEmpty())
        return;
    Form22->readNormsOf(dataset().value(QStringLiteral("id")));
    showEditor(Form22);
}

void TForm4::Button5Click() {
    ExportProgress progress(Button5);
    XLS_Rep.open();
    const CloseAtScopeEnd closes(XLS_Rep);
    if (const Refusable<int> opened = ExcelOpen(QString(), QStringLiteral("Прайс-лист")); opened.value != 1)
        return msg::errors(opened.refusals);
    const QStringList headings{QStringLiteral("Марка"), QStringLiteral("Операция"), QStringLiteral("Цена"),
                               QStringLiteral("Вид")};
    for (int column = 1; column <= headings.size(); ++column)
        ExcelWriteCell(1, column, 1, headings[column - 1]);

    const int total = XLS_Rep.recordCount();
    progress.start(total);
    // The fields by their place in the rows, looked up once.
    const int mark = XLS_Rep.fieldIndex(QStringLiteral("marka"));
    const int kind = XLS_Rep.fieldIndex(QStringLiteral("vid"));
    const int cena = XLS_Rep.fieldIndex(QStringLiteral("cena"));
    const int naimen = XLS_Rep.fieldIndex(QStringLiteral("naimen"));
    for (int i = 0; i < total; ++i) {
        const int row = i + 2;
        ExcelWriteCell(1, 1, row, XLS_Rep.valueAt(i, mark).toString());
        ExcelWriteCell(1, 2, row, XLS_Rep.valueAt(i, kind).toString());
        // An operation without norms has no price: its cell stays empty, not 0.
        const QVariant price = XLS_Rep.valueAt(i, cena);
        if (!price.isNull())
            ExcelWriteNumber(1, 3, row, numbers::requireDouble(price, QStringLiteral("Цена")));
        ExcelWriteCell(1, 4, row, operation_text::kindText(XLS_Rep.valueAt(i, naimen).toInt()));
        progress.rowWritten();
    }
    ExcelSetVisible(true);
}
