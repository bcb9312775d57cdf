/*
 * Builds the name of a database session and reads the role back from it. sessionName joins its
 * words with single blanks, and roleOfSessionName splits there and looks at the first two only, so
 * a shortened workstation does not disturb it. One role table serves writing, reading and the
 * caption, which keeps the tokens the same in both directions.
 */
#include "rules/session_name.h"

#include <QStringList>

namespace app {

namespace {

const QString kProgram = QStringLiteral("piecework");
constexpr int kMaxNameBytes = 63;

struct RoleWords {
    roles::Role role;
    const char* token;     // in the session name
    const char* caption;   // as the floor says it
};

constexpr RoleWords kRoles[] = {
    {roles::Role::Economist, "economist", "Экономист"},
    {roles::Role::Foreman, "foreman", "Мастер"},
    {roles::Role::Warehouse, "warehouse", "Кладовщик"},
    {roles::Role::Administrator, "administrator", "Администратор"},
};

const RoleWords& wordsOf(roles::Role role) {
    for (const RoleWords& words : kRoles)
        if (words.role == role)
            return words;
    // Reached only by a value outside the enumeration, since each of the four roles has a row.
    return kRoles[0];
}

// Printable ASCII without blanks, so that the name splits back at its blanks.
QString asciiWord(const QString& text) {
    // Unfit characters are dropped, not replaced: a host named wholly in Cyrillic gives an empty
    // word, and sessionName then leaves it off.
    QString word;
    for (const QChar c : text)
        if (c.unicode() > 0x20 && c.unicode() < 0x7F)
            word.append(c);
    return word;
}

}  // namespace

QString sessionName(roles::Role role, const BuildStamp& stamp, const QString& workstation) {
    const QString head = QStringLiteral("%1 %2 %3.%4")
                             .arg(kProgram, QLatin1String(wordsOf(role).token))
                             .arg(stamp.date)
                             .arg(stamp.time);
    const QString host = asciiWord(workstation);
    if (host.isEmpty())
        return head;
    // The host stands last so that the cut falls on it first: "piecework foreman 20230202.33543"
    // and a blank take 33 characters and leave 30.
    return (head + u' ' + host).left(kMaxNameBytes);
}

std::optional<roles::Role> roleOfSessionName(const QString& name) {
    const QStringList words = name.split(u' ');
    if (words.size() < 2 || words[0] != kProgram)
        return std::nullopt;
    for (const RoleWords& r : kRoles)
        if (words[1] == QLatin1String(r.token))
            return r.role;
    return std::nullopt;
}

QString roleCaption(roles::Role role) { return QString::fromUtf8(wordsOf(role).caption); }

}  // namespace app
