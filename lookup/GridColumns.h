#pragma once
// Lookup grids sized to what they show: every shown column as wide as its title
// and its widest value (of the rows the grid has read, up to Qt's precision of
// 1000 rows), but no wider than a cap of 60 average characters; the last column
// takes the room left; texts stay on one line (rows one line high), a text cut
// short shows in full in its tooltip, and the grid scrolls sideways when the
// columns are wider than it.
// The columns are fitted again each time the grid's model is reset (a query
// opened again) and widened when rows read later need it.
#include <QString>

class QAbstractItemView;
class QModelIndex;
class QTableView;

namespace velka::lookup {

// Sets the grid up as above (call once, after the model is set).
void fitColumnsToContents(QTableView* grid);

// The widest a column is made to fit its contents, in pixels.
int columnWidthCap(const QTableView* grid);

// The tooltip of a cell: its whole text when the cell shows it cut short, else empty.
QString elidedCellToolTip(const QAbstractItemView* view, const QModelIndex& index);

} // namespace velka::lookup
