#pragma once
// Sorting a grid over a query by a clicked column title, alternating ascending
// and descending on repeated clicks. The statement is split at the first
// "where" and the first "order by" found in its text (plain text search, any
// case); the filter part is kept and the order part replaced by the column.
#include <QString>

class QTableView;

namespace velka::lookup {

// The statement `text` (its lines, each followed by a line break) ordered by
// `fieldName`: ascending, or descending when the text already holds the
// ascending order on that column. When the old order part is exactly the
// quoted column, no order is written.
QString statementOrderedBy(const QString& text, const QString& fieldName);

// Rewrites the statement of the grid's query as above and opens it again, the
// hourglass shown meanwhile. When the database rejects the new statement: the
// message "Erro no filtro!", the previous statement back and opened again.
// Does nothing for a grid that shows no query.
void OrdenarPorColuna(QTableView& grid, int column);

} // namespace velka::lookup
