#pragma once

class QTableView;

// The look every grid of the program shares: single selection, no word wrap, rows as
// high as a line of text, a narrow row header of `rowHeaderWidth` pixels, bold centred
// column titles, and a selection that keeps its colour when the grid loses the focus.
void styleGrid(QTableView& grid, int rowHeaderWidth);
