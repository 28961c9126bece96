#pragma once
// Text routines behind the SQL section switch: plain replacement and the switch
// of named sections of a statement between live SQL and a comment.
//
// A section named N is enabled between "/*N(I)*/" and "/*N(F)*/"; disabled it
// runs from "/*N(R)" to "N(R)*/" as one comment, with every colon doubled so that
// the query component, which does not skip comments when it collects parameter
// markers, sees no parameter inside it ("::" is a literal colon).
#include <QString>
#include <QStringList>

namespace velka {

// Every non-overlapping occurrence of searched, left to right and case-sensitive,
// replaced by replacement; replaced text is never searched again. An empty
// searched text is never found.
QString SubstituiTexto(const QString& text, const QString& searched, const QString& replacement);

// The SQL text with every section of each name enabled (enable) or disabled.
// Always ends, also on texts whose markers are out of order or nested.
QString HabilitaSecaoSQL(const QString& sql, const QStringList& names, bool enable);

} // namespace velka
