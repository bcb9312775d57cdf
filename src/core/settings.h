#pragma once

#include <QSettings>
#include <QString>

// The client's settings: by default the user's own file in the configuration folder
// (~/.config/Piecework/piecework.conf), or the file named by --settings. None of them
// has a built-in value. The database password is never among them.
namespace app::settings {

void useFile(const QString& path);
QSettings& store();

QString serverAddress();   // server/address
QString databaseUser();    // server/user
QString exportFolder();    // export/folder
bool openExports();        // export/open

}  // namespace app::settings
