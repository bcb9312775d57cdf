#pragma once

#include "rules/build_stamp.h"
#include "rules/roles.h"

#include <QString>
#include <optional>

// How the program names its database session once a role has logged in, so that the
// change log records who worked beside the database user: "piecework foreman
// 20230202.33543 WS-12" (program, role, build stamp, workstation). The server keeps
// only printable ASCII and 63 bytes of an application_name, so the role is its
// English word and the workstation is cut to what fits.
namespace app {

QString sessionName(roles::Role role, const BuildStamp& stamp, const QString& workstation);

// The role a session name of the program gives; nothing for a name another tool sent.
std::optional<roles::Role> roleOfSessionName(const QString& name);

// The role in the floor's words: "Экономист", "Мастер", "Кладовщик", "Администратор".
QString roleCaption(roles::Role role);

}  // namespace app
