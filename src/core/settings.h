#pragma once

#include <QSettings>
#include <QString>

// The client's settings: by default the user's own file in the configuration folder,
// ~/.config/Piecework/piecework.conf ($XDG_CONFIG_HOME/Piecework/piecework.conf), or
// the file named by --settings. None of them has a built-in value. The database
// password is never among them.
//
// The file holds the hashes of the access codes, so it is the owner's alone: save()
// writes it with mode 0600 and puts that mode back on a file found more open.
namespace app::settings {

void useFile(const QString& path);
QSettings& store();

// Writes the changed settings to the file, readable and writable by its owner only.
// False when the file could not be written.
bool save();

// Why the file cannot be trusted to hold the access codes (anybody but its owner may
// change it, or replace it in its folder), in the system's words; empty when it can.
// A missing file is trusted: it grants nothing.
QString untrustedFileReason();

QString serverAddress();   // server/address
QString databaseUser();    // server/user
QString sslMode();         // server/sslmode
QString serverPort();      // server/port
QString odbcDriver();      // server/driver
QString exportFolder();    // export/folder
bool openExports();        // export/open

}  // namespace app::settings
