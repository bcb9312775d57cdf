#pragma once

#include "core/connection.h"

#include <QString>
#include <QVariant>

// Baselines: the same statements run bare through the same connection, every value
// of every row read, with nothing of the client's around them.
namespace bench {

// Executes and reads every value; returns the number of rows.
int bareQuery(const QString& statement, const SqlParams& params = {});
void bareExec(const QString& statement, const SqlParams& params = {});
QVariant bareScalar(const QString& statement, const SqlParams& params = {});

}  // namespace bench
