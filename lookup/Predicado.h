#pragma once
// The comparison that follows a column expression in the search line of the
// lookup dialogs. The search word always enters the statement as an SQL string
// literal with its single quotes doubled, so no word can change the statement.
#include <QString>

namespace velka::lookup {

// The text with leading and trailing blanks and control characters removed
// (every character up to U+0020).
QString trimBlanks(const QString& text);

// The search form of a text: capitals, and the accented letters of Portuguese
// and Spanish without their accents ("Álvaro Peças" -> "ALVARO PECAS").
QString searchFold(const QString& text);

// The SQL expression that gives an expression's text in its search form (the
// same folding as searchFold, done by the database).
QString searchFoldSql(const QString& expression);

// 'text' with every single quote doubled.
QString sqlStringLiteral(const QString& text);

// "name" with every double quote doubled.
QString quotedIdentifier(const QString& name);

// The comparison for an operator text of the lookup lists and a search word:
//   "Contendo"   -> LIKE '%word%'
//   "Iniciado"   -> LIKE 'word%'
//   "Finalizado" -> LIKE '%word'
//   any other    -> <operador> 'word'
// The word is trimmed first; the result always ends with one blank.
QString Predicado(const QString& operador, const QString& valor);

} // namespace velka::lookup
