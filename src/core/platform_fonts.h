#pragma once

#include <QString>

namespace platform {

// The family that shows text set in a Windows font: on Windows the font itself (MS
// Sans Serif as its TrueType form, Microsoft Sans Serif, since the bitmap font
// neither scales nor embeds into a PDF); elsewhere `standIn`, the metric-compatible
// free font installed with the program.
QString fontFamily(const QString& windowsFamily, const QString& standIn);

}  // namespace platform
