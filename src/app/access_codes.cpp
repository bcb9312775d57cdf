#include "app/access_codes.h"

#include "core/settings.h"

#include <sodium.h>

#include <array>

namespace app::codes {

namespace {

struct CodeSetting {
    const char* name;
    Role role;
};

// The order matters: the first code that matches decides the role.
constexpr std::array<CodeSetting, 5> kCodeSettings = {{
    {"economist", Role::Economist},
    {"foreman", Role::Foreman},
    {"warehouse", Role::Warehouse},
    {"admin1", Role::Administrator},
    {"admin2", Role::Administrator},
}};

QString settingKey(const QString& name) { return QStringLiteral("codes/") + name; }

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool isBlankOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

}  // namespace

QStringList settingNames() {
    QStringList names;
    for (const CodeSetting& s : kCodeSettings)
        names.append(QLatin1String(s.name));
    return names;
}

std::optional<Role> roleOfSetting(const QString& settingName) {
    for (const CodeSetting& s : kCodeSettings)
        if (settingName == QLatin1String(s.name))
            return s.role;
    return std::nullopt;
}

QString trimmed(const QString& typed) {
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && isBlankOrControl(typed.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(typed.at(end - 1)))
        --end;
    return typed.mid(begin, end - begin);
}

QString hash(const QString& code) {
    if (!sodiumReady())
        return {};
    const QByteArray secret = code.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool matches(const QString& code, const QString& storedHash) {
    if (code.isEmpty() || storedHash.isEmpty() || !sodiumReady())
        return false;
    const QByteArray stored = storedHash.toLatin1();
    if (stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray secret = code.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), secret.constData(),
                                    static_cast<unsigned long long>(secret.size()))
        == 0;
}

bool store(const QString& settingName, const QString& code) {
    // Stored as the login will compare it: a code with blanks around could never match.
    const QString plain = trimmed(code);
    if (!roleOfSetting(settingName) || plain.isEmpty())
        return false;
    const QString hashed = hash(plain);
    if (hashed.isEmpty())
        return false;
    QSettings& s = settings::store();
    s.setValue(settingKey(settingName), hashed);
    s.sync();
    return s.status() == QSettings::NoError;
}

std::optional<Role> roleOf(const QString& code) {
    if (code.isEmpty())
        return std::nullopt;
    QSettings& s = settings::store();
    for (const CodeSetting& c : kCodeSettings)
        if (matches(code, s.value(settingKey(QLatin1String(c.name))).toString()))
            return c.role;
    return std::nullopt;
}

}  // namespace app::codes
