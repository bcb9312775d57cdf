/*
 * Turns an access code into a role by trying it against the password hashes kept in the settings,
 * one per row of a fixed table. That table also supplies the setting names, the form check and the
 * search for a code already in use. store trims a code before hashing it, while roleOf compares
 * the text as given, so its caller trims first. The form and duplicate checks are separate calls
 * that store does not make.
 */
#include "app/access_codes.h"

#include "core/settings.h"

#include <sodium.h>

#include <array>

namespace app::codes {

namespace {

enum class Alphabet { LowerLatin, Digits };

struct CodeSetting {
    const char* name;
    roles::Role role;
    int length;          // a code of the role is this long ...
    Alphabet alphabet;   // ... and made of these characters only
    const char* form;    // the form, as a refusal says it
};

// The order matters: the first code that matches decides the role.
constexpr std::array<CodeSetting, 5> kCodeSettings = {{
    {"economist", roles::Role::Economist, 6, Alphabet::LowerLatin, "Код экономиста — 6 строчных латинских букв (a–z)"},
    {"foreman", roles::Role::Foreman, 7, Alphabet::LowerLatin, "Код мастера — 7 строчных латинских букв (a–z)"},
    {"warehouse", roles::Role::Warehouse, 5, Alphabet::LowerLatin, "Код склада — 5 строчных латинских букв (a–z)"},
    {"admin1", roles::Role::Administrator, 8, Alphabet::Digits, "Первый код администратора — 8 цифр"},
    {"admin2", roles::Role::Administrator, 4, Alphabet::Digits, "Второй код администратора — 4 цифры"},
}};

// The result points into the constant table, so it stays valid for the whole run and is never
// freed.
const CodeSetting* settingNamed(const QString& name) {
    for (const CodeSetting& s : kCodeSettings)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

bool isOfAlphabet(QChar c, Alphabet alphabet) {
    // Explicit ASCII ranges, because QChar::isDigit and isLower also accept digits and letters of
    // other scripts.
    if (alphabet == Alphabet::Digits)
        return c >= u'0' && c <= u'9';
    return c >= u'a' && c <= u'z';
}

QString settingKey(const QString& name) { return QStringLiteral("codes/") + name; }

QString storedHash(const CodeSetting& c) { return settings::store().value(settingKey(QLatin1String(c.name))).toString(); }

bool sodiumReady() {
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure. The static keeps the first answer, failure included, for the rest of the run.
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

std::optional<roles::Role> roleOfSetting(const QString& settingName) {
    if (const CodeSetting* s = settingNamed(settingName))
        return s->role;
    return std::nullopt;
}

QString formRefusal(const QString& settingName, const QString& code) {
    const CodeSetting* s = settingNamed(settingName);
    // An unknown name gives the same empty answer as a well-formed code, so an empty result means
    // something only for a name from settingNames().
    if (!s)
        return {};
    // Both tests must hold: for admin2, "12a4" has the right length of 4 but is refused for its
    // letter.
    bool ofForm = code.size() == s->length;
    for (const QChar c : code)
        ofForm = ofForm && isOfAlphabet(c, s->alphabet);
    return ofForm ? QString() : QString::fromUtf8(s->form) + u'.';
}

QString settingHolding(const QString& code, const QString& exceptSetting) {
    // Each hash has its own random salt, so equal codes have different hashes and comparing stored
    // texts would find nothing; the plain code is verified against each setting instead.
    for (const CodeSetting& c : kCodeSettings)
        if (exceptSetting != QLatin1String(c.name) && matches(code, storedHash(c)))
            return QLatin1String(c.name);
    return {};
}

bool administratorCodeIsSet() {
    for (const CodeSetting& c : kCodeSettings)
        if (c.role == roles::Role::Administrator && !storedHash(c).isEmpty())
            return true;
    return false;
}

bool isAdministratorCode(const QString& code) {
    if (!settings::untrustedFileReason().isEmpty())
        return false;
    for (const CodeSetting& c : kCodeSettings)
        if (c.role == roles::Role::Administrator && matches(code, storedHash(c)))
            return true;
    return false;
}

QString trimmed(const QString& typed) {
    // [begin, end) shrinks from both sides: " 1234\n" goes from [0, 6) to [1, 5), giving "1234".
    // For text of blanks only, begin reaches end and the result is empty.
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
    // crypto_pwhash_STRBYTES includes the terminating zero, which is where fromLatin1 stops
    // reading.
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
    // A text this long leaves no room for the terminator counted in that size, so hash() cannot
    // have made it.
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
    // Checked before hashing, so an unknown name neither costs a slow hash nor creates a new key
    // in the settings.
    if (!roleOfSetting(settingName) || plain.isEmpty())
        return false;
    const QString hashed = hash(plain);
    if (hashed.isEmpty())
        return false;
    settings::store().setValue(settingKey(settingName), hashed);
    return settings::save();
}

std::optional<roles::Role> roleOf(const QString& code) {
    // A code read from a file that others may change proves nothing.
    if (code.isEmpty() || !settings::untrustedFileReason().isEmpty())
        return std::nullopt;
    for (const CodeSetting& c : kCodeSettings)
        if (matches(code, storedHash(c)))
            return c.role;
    return std::nullopt;
}

}  // namespace app::codes
