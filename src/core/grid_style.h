#pragma once

class QTableView;

// The look every grid of the program shares: single selection, no word wrap, rows as
// high as a line of text, a narrow row indicator of `rowHeaderWidth` pixels (none for
// 0), bold centred column titles, and a selection that keeps its colour when the grid
// loses the focus. A grid is one stop of its window's tab order: Tab and Shift+Tab
// leave it for the next control instead of moving between its cells.
void styleGrid(QTableView& grid, int rowHeaderWidth);
