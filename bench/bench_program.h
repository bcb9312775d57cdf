#pragma once

#include <QString>

// The client as it runs for a user, set up once for the benchmarks: settings in a
// scratch file, every window created, the data module connected.
namespace bench {

void startProgram(const QString& exportFolder);
// Connects the data module to another database of the same server (scaling runs).
void useDatabase(const QString& database);
const QString& currentDatabase();

}  // namespace bench
