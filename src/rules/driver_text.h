#pragma once

#include <QString>

namespace db_text {

// The server's own message out of what the ODBC driver reports for a failed
// statement or connection. The driver frames the server's text with its own: a ";"
// after it (on a line of its own when the server's text ends its line), then an
// English sentence of its own such as "Error while executing the query". What is
// left is the server's text alone, in the language the server speaks, its indented
// continuation lines joined to the line they continue. When the driver gives no
// server text, its own words are all there is and they stay.
QString serverMessage(const QString& driverText);

}  // namespace db_text
