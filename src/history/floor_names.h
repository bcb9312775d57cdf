#pragma once

#include <QHash>
#include <QString>

class Connection;

// The names the floor knows things by, for turning the ids a log row holds into
// words: workers, products, operation types, operations (as the journal shows them,
// "mark; type; kind") and the operation each norm belongs to.
namespace history {

struct FloorNames {
    QHash<long long, QString> workerById;
    QHash<long long, QString> workerByNumber;   // by the person's number (s_code)
    QHash<long long, QString> productById;
    QHash<long long, QString> typeById;
    QHash<long long, QString> operationById;
    QHash<long long, long long> operationOfNorm;

    // A record's worker: by id first, then by number, as the journal joins them.
    QString worker(long long id) const;
    QString operation(long long id) const;
};

// Read once per listing; every person is included, also those off the worker list.
FloorNames readFloorNames(Connection& connection);

}  // namespace history
