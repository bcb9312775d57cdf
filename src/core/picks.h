#pragma once

#include <QString>
#include <optional>

// What a reference list hands back to the window that picked from it. The opener
// writes its own fields from these; a list never reaches into the window that opened it.

// A worker of the workers list.
struct PickedWorker {
    int id = 0;
    QString name;   // trimmed
};

// A product of the products list.
struct PickedProduct {
    int id = 0;
    QString mark;   // trimmed
};

// An operation type of the operation types list.
struct PickedOperationType {
    int id = 0;
    QString name;   // trimmed
};

// An operation of the priced operations list.
struct PickedOperation {
    int operationId = 0;
    int productId = 0;
    int kind = 0;             // naimen: 0 finished products, 1 blanks
    double basePrice = 0.0;   // the operation's lowest norm price
    QString text;             // "mark; type; kind" as the record editor shows it
};

// What the operations list hands back to the record editor: the operation chosen, if
// any, and the base price of the row the list ended on, chosen or not, which the editor
// shows as its base price (none when the list had no row).
struct OperationPick {
    std::optional<PickedOperation> picked;
    std::optional<double> currentBasePrice;
};
