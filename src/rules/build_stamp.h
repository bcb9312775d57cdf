#pragma once

#include <QString>
#include <compare>
#include <string_view>

namespace app {

// The compiler's date and time texts of the program's build ("Feb  2 2023",
// "09:19:03"); the program gives them at start, tests give their own.
void setCompileTexts(const char* date, const char* time);
const char* compileDate();
const char* compileTime();

// The moment a build of the program was made: the date as the number YYYYMMDD and
// the time as seconds since midnight. Builds compare by date, then time.
struct BuildStamp {
    int date = 0;
    int time = 0;
    auto operator<=>(const BuildStamp&) const = default;
};

// The build date from the compiler's date text ("Feb  2 2023" gives 20230202). A "?"
// where the month, the day or the year begins (a compiler that does not know the
// date) gives January, the 1st, or 1900; missing characters count as "?".
int buildDate(std::string_view compileDate);

// The build time from the compiler's time text ("09:19:03" gives 33543); a
// character that is not a digit counts as 0.
int buildTime(std::string_view compileTime);

// The stamp of the running program, from the texts that main() handed over.
BuildStamp programBuildStamp();

// "Авторизация (build: 20230202.33543)".
QString loginCaption(const BuildStamp& stamp);

}  // namespace app
