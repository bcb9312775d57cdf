#pragma once

#include <QString>

// Stored text as the program shows it in its grids and printed reports.
namespace visible_text {

// The invisible characters that steer the direction of the text around them: the
// embeddings and overrides (LRE, RLE, PDF, LRO, RLO), the isolates (LRI, RLI, FSI,
// PDI) and the direction marks (LRM, RLM, ALM). One stored in a name would turn the
// rest of the name, or of its line, around on the screen and on paper.
constexpr bool isDirectionControl(char16_t c) {
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f
        || c == 0x061c;
}

// `text` with each direction control shown as the replacement character U+FFFD: the
// text reads in the order it is stored, and that something odd is in it can be seen.
QString neutralised(const QString& text);

}  // namespace visible_text
