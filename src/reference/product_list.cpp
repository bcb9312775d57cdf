/*
 * Shows the products in a searchable grid and passes the current row on: to Form7 for a change, to
 * Form10 in pick mode. The base class decides which of the two hooks runs and calls them only when
 * there is a current row.
 */
#include "reference/product_list.h"

#include "core/data_module.h"
#include "windows/forms.h"
#include "reference/operation_editor.h"
#include "reference/product_editor.h"
#include "rules/product_rate.h"

#include <QLineEdit>
#include <QPushButton>

TForm3::TForm3(QWidget* parent) : ReferenceList(DataModule6->Izdel, parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Изделия"));
    layOutSearchBelowGrid(406, 574);
    setFixedSize(size());

    setColumns({{QStringLiteral("marka"), QStringLiteral("Марка изделия"), 315},
                {QStringLiteral("massa"), QStringLiteral("Коробки"), 67}});
    // The boxes as a person reads a decimal: the locale's separator, no trailing zeros.
    DBGrid1->datasetModel()->setCellStyle(
        [](const DatasetModel& model, int row, const QString& field, int role) -> QVariant {
            // Only the displayed text is changed; the dataset keeps the server's value.
            if (role != Qt::DisplayRole || field != QLatin1String("massa"))
                return {};
            return product_rate::displayText(model.dataset()->valueAt(row, field).toString());
        });
    setSearchColumn(QStringLiteral("marka"));
    setSearchKeys(SearchKeys::EditAsUsual);

    // Button2Click does not ask whether its button is visible, so a double click still works with
    // Button2 hidden.
    Button1->hide();
    Button2->hide();
    Button3->hide();
}

void TForm3::changeRow() {
    // Saving in the editor reopens the dataset and loses the position. The number is a place in
    // the list, not a product: after a rename changes the order by mark, row 5 may hold another
    // one.
    const int row = dataset().recNo();
    Form7->setWindowTitle(QStringLiteral("Изменение данных изделия"));
    Form7->Tag = 2;
    Form7->Edit1->setText(dataset().value(QStringLiteral("marka")).toString().trimmed());
    Form7->Edit2->setText(product_rate::displayText(dataset().value(QStringLiteral("massa")).toString()).trimmed());
    showEditor(Form7);
    returnToRow(row);
}

void TForm3::pickRow() {
    Form10->Edit1->setText(dataset().value(QStringLiteral("marka")).toString().trimmed());
    Form10->ProductId = dataset().value(QStringLiteral("id")).toInt();
}
