#pragma once

#include <optional>

// The answers that need neither a display, nor the settings, nor the database:
// `--help` and `--version`. They are given before any application object exists, so
// they work on a server without a desktop and from an unpacked package.
namespace app {

// The text of --help: the command line, the headless report command and its exit
// statuses. Lines end with "\n".
const char* usageText();

// Answers --help (the usage text) or --version ("piecework 1.0 (build
// 20230202.33543)": the version and the build stamp made from the compiler's texts)
// on standard output when the command line holds either, and returns the exit status;
// nothing otherwise.
std::optional<int> answerInformationOption(int argc, char* argv[], const char* compileDate, const char* compileTime);

// Names the program to the application object: its name (settings folder, the
// fallback title of a window without one) and no display name, which the platform
// would otherwise append to every window's and message box's caption.
void nameTheProgram();

}  // namespace app
