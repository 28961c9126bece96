#pragma once
// The column-title sort of a grid over a query: the statement (a list of lines)
// gets its ordering replaced by an ascending ORDER BY on the clicked column.
#include <QString>
#include <QStringList>

namespace velka::db {
class TQuery;
}

namespace velka::forms {

// `sql` with everything from its last "/* Clausula ORDER BY */" line on replaced
// by that marker and "ORDER BY "<field>"" (a statement without the marker first
// gets a "/* Clausula WHERE */" line). The field is a quoted identifier, so it
// must match the result's column name exactly; a '"' in it is doubled.
QStringList sqlOrderedBy(const QStringList& sql, const QString& fieldName);

// Rewrites the query's statement as above and opens it again, with the
// hourglass shown meanwhile. An error while opening leaves the call (the
// cursor restored, the statement left as rewritten).
void sortQueryBy(db::TQuery& query, const QString& fieldName);

} // namespace velka::forms
