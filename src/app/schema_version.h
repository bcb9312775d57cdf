#pragma once

#include <QString>

class Connection;

// The database's schema carries the number of the last upgrade step it has taken
// (accounts_dep.schema_version, written by `piecework-db upgrade`). This build's
// statements are written for one number; a database of another is refused at start
// with a message that says which side to upgrade.
namespace app {

// The schema version this build needs: the last step in db/upgrades/ and the
// version row of db/schema.sql.
inline constexpr int kSchemaVersion = 4;

// The version of the schema `db` holds: 0 for a schema from before the version row.
// Throws DbError.
int databaseSchemaVersion(Connection& db);

// What the user is told about a database of schema version `found`: empty when it is
// this build's.
QString schemaVersionRefusal(int found);

}  // namespace app
