#pragma once
// The statement a lookup dialog holds: the caller's SELECT wrapped as an inline
// view, followed by two comment lines that mark where the search line and the
// order line go. The search and the column-title sort find their places by
// those marker lines and edit the list of lines in place.
#include <QString>
#include <QStringList>

namespace velka::db {
class TQuery;
}

namespace velka::lookup {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// Case handling of a search: compare upper-cased, lower-cased, or as typed.
enum class SearchCase { Upper, Lower, Identical };

// Index of the last line containing `text`; 0 when no line does (so an edit
// aimed at a missing marker lands on the first line, as the dialogs always
// build both markers).
qsizetype lastLineContaining(const QStringList& lines, const QString& text);

// The column expression and the word, by the case handling, joined into the
// search line: WHERE <expression> <Predicado(operador, word)>. Upper and Lower
// compare both sides in their search form (searchFold: neither case nor
// accents count, "alv" finds "Álvaro"); Identical compares them as typed.
QString searchLine(SearchCase searchCase, const QString& column, const QString& operador, const QString& word);

// `sql` with its search line replaced: the lines from the WHERE marker up to the
// ORDER BY marker go (when the ORDER BY marker comes after it), the WHERE marker
// and `line` go in their place. The ORDER BY marker and what follows it stay.
QStringList withSearchLine(const QStringList& sql, const QString& line);

// Number of rows of an open query, counted no further than `limit`.
int countRowsUpTo(db::TQuery& query, int limit);

} // namespace velka::lookup
