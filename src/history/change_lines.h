#pragma once

#include "history/change_log.h"
#include "history/floor_names.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The change log as lines of text, one per change, in the columns that the window's
// grid, the workbook and the text file all show.
namespace history {

struct LineColumn {
    QString title;
    int width;   // pixels in the grid
    bool number = false;   // its cells are numbers (written to a file as numbers)
};

const QList<LineColumn>& lineColumns();

// The texts of one change in the columns above.
QStringList lineOf(const Change& change, const FloorNames& names);

// When the change was made, as people read it, with the offset of the server's zone
// it is told in: "16.12.2026 10:15:03 UTC+03:00".
QString momentText(const QDateTime& at);

}  // namespace history
