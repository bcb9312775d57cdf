/*
 * Sorts arguments into positional ones and "--" options in a single pass, keeping their order;
 * unknown options are kept without complaint.
 */
#include "rules/command_line.h"

namespace app {

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1String("--"))) {
            line.positional.append(argument);
            continue;
        }
        line.options.append(argument);
        // Only the first "=" separates, so "--settings=a=b" gives "a=b"; a repeated option
        // overrides the earlier value.
        if (argument.startsWith(QLatin1String("--settings=")))
            line.settingsFile = argument.section(u'=', 1);
        else if (argument.startsWith(QLatin1String("--set-code=")))
            line.setCodeRole = argument.section(u'=', 1);
    }
    return line;
}

}  // namespace app
