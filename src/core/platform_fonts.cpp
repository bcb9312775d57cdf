#include "core/platform_fonts.h"

namespace platform {

QString fontFamily(const QString& windowsFamily, const QString& standIn) {
#ifdef _WIN32
    if (windowsFamily.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Microsoft Sans Serif");
    return windowsFamily;
#else
    Q_UNUSED(windowsFamily);
    return standIn;
#endif
}

}  // namespace platform
