/*
 * Applies its settings straight to the view and its two headers and keeps nothing, so a later
 * change of font or palette is not followed until it is called again.
 */
#include "core/grid_style.h"

#include <QHeaderView>
#include <QPalette>
#include <QTableView>

void styleGrid(QTableView& grid, int rowHeaderWidth) {
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setWordWrap(false);
    // The height is taken from the font the grid has now: a font 15 pixels high gives rows of 19.
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 4);
    if (rowHeaderWidth > 0)
        grid.verticalHeader()->setFixedWidth(rowHeaderWidth);
    else
        grid.verticalHeader()->hide();
    grid.setTabKeyNavigation(false);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QFont titleFont = grid.horizontalHeader()->font();
    titleFont.setBold(true);
    grid.horizontalHeader()->setFont(titleFont);
    QPalette p = grid.palette();
    // Qt draws an unfocused window's selection from the Inactive group, so the Active colours are
    // copied there.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    grid.setPalette(p);
}
