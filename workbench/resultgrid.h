#pragma once

class QAbstractItemView;

// Sets up the view of a result model as the SQL window's grid: its keys, its painting, and the
// wait cursor while the model reads rows (the model is set first).
// Ctrl+End reads the rest of the result and selects its last row, the real last row and not
// the last one fetched so far; Ctrl+Home selects the first. Both keep the column. A copy takes
// the current cell's whole value, of which the grid paints only as much as the cell can show.
void setupResultGrid(QAbstractItemView &view);
