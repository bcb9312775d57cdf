#pragma once

#include "rules/roles.h"

#include <QString>
#include <QStringList>
#include <optional>

// The five access codes are settings ("codes/economist", "codes/foreman",
// "codes/warehouse", "codes/admin1", "codes/admin2") that hold only an Argon2id hash
// of each code, never the code itself. A missing or unreadable setting grants nothing.
namespace app::codes {

// The names of the code settings, in the order in which a typed code is compared.
QStringList settingNames();

// The role a code setting grants; nothing for an unknown name.
std::optional<roles::Role> roleOfSetting(const QString& settingName);

// Why `code` cannot be the code of the setting (its name from settingNames()): it is
// not of the role's form (economist 6, foreman 7, warehouse 5 lower-case Latin
// letters; admin1 8, admin2 4 digits), in the system's words; empty when it is.
QString formRefusal(const QString& settingName, const QString& code);

// The code setting other than `exceptSetting` that holds the hash of `code`; empty
// when none does. Two roles with one code would mean the first of them only.
QString settingHolding(const QString& code, const QString& exceptSetting);

// Whether an administrator's code (admin1 or admin2) is set.
bool administratorCodeIsSet();

// Whether `code` is one of the administrator's codes (never for a settings file
// that others may change).
bool isAdministratorCode(const QString& code);

// The typed text without the blanks and control characters around it.
QString trimmed(const QString& typed);

// Argon2id hash of a code in libsodium's self-describing text form; empty when the
// hash cannot be made (out of memory).
QString hash(const QString& code);

// Whether `code` is the code `storedHash` was made from. An empty code or a value
// that is not such a hash never matches.
bool matches(const QString& code, const QString& storedHash);

// Stores the hash of `code` in the code setting (its name from settingNames()) and
// saves the file (settings::save()). False, storing nothing, for an unknown setting
// name, an empty code or a failed hash.
bool store(const QString& settingName, const QString& code);

// The role of a typed code (already trimmed): the first code setting, in the order
// above, whose hash it matches. Nothing when the settings file is not to be trusted
// (settings::untrustedFileReason()).
std::optional<roles::Role> roleOf(const QString& code);

}  // namespace app::codes
