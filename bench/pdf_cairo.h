#pragma once

#include "reports/report_engine/report_document.h"

#include <QString>

// A candidate PDF writer measured beside the program's: the same laid-out pages drawn
// on cairo's PDF surface (its glyphs from the layout's runs, its fonts found by
// family through fontconfig). Built where cairo's headers are installed.
namespace bench {

bool cairoAvailable();
// False when cairo is not built in or the file cannot be written.
bool writeWithCairo(const report::Document& document, const QString& path, const QString& title);

}  // namespace bench
