/*
 * Turns the compiler's date and time texts into numbers that compare and print. setCompileTexts()
 * keeps only the pointers, so the texts must outlive later reads, and it has to run before
 * programBuildStamp() for the stamp to reflect them. Parsing goes by character position and
 * reports no errors: missing or unexpected characters fall back to fixed values.
 */
#include "rules/build_stamp.h"

namespace app {

namespace {
const char* gCompileDate = "";
const char* gCompileTime = "";
}  // namespace

void setCompileTexts(const char* date, const char* time) {
    gCompileDate = date;
    gCompileTime = time;
}
const char* compileDate() { return gCompileDate; }
const char* compileTime() { return gCompileTime; }

namespace {

char at(std::string_view text, std::size_t i) { return i < text.size() ? text[i] : '?'; }

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// The third letter settles the month, except that Jan/Jun and Mar/Apr need one more; Dec, like an
// unrecognised letter, falls to the default.
int monthFrom(std::string_view d) {
    switch (at(d, 2)) {
    case '?': return 1;
    case 'n': return at(d, 1) == 'a' ? 1 : 6;   // Jan, Jun
    case 'b': return 2;
    case 'r': return at(d, 0) == 'M' ? 3 : 4;   // Mar, Apr
    case 'y': return 5;
    case 'l': return 7;
    case 'g': return 8;
    case 'p': return 9;
    case 't': return 10;
    case 'v': return 11;
    default: return 12;
    }
}

int dayFrom(std::string_view d) {
    if (at(d, 4) == '?')
        return 1;
    const int tens = at(d, 4) == ' ' ? 0 : digit(at(d, 4)) * 10;
    return tens + digit(at(d, 5));
}

int yearFrom(std::string_view d) {
    if (at(d, 7) == '?')
        return 1900;
    return digit(at(d, 7)) * 1000 + digit(at(d, 8)) * 100 + digit(at(d, 9)) * 10 + digit(at(d, 10));
}

}  // namespace

int buildDate(std::string_view d) { return yearFrom(d) * 10000 + monthFrom(d) * 100 + dayFrom(d); }

// The colons at 2 and 5 are skipped: "09:19:03" gives 32400 + 600 + 540 + 3 = 33543.
int buildTime(std::string_view t) {
    auto digitAt = [t](std::size_t i) { return i < t.size() ? digit(t[i]) : 0; };
    return digitAt(0) * 36000 + digitAt(1) * 3600 + digitAt(3) * 600 + digitAt(4) * 60 + digitAt(6) * 10
        + digitAt(7);
}

BuildStamp programBuildStamp() {
    // A string_view must not be built from a null pointer.
    auto text = [](const char* s) { return std::string_view(s ? s : ""); };
    return {buildDate(text(compileDate())), buildTime(text(compileTime()))};
}

QString loginCaption(const BuildStamp& stamp) {
    return QStringLiteral("Авторизация (build: %1.%2)").arg(stamp.date).arg(stamp.time);
}

}  // namespace app
