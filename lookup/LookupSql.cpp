/*
 * Edits a statement held as a list of lines, putting a search condition between its marker
 * comments, and counts a query's rows by fetching no more than needed.
 */
#include "lookup/LookupSql.h"

#include "lookup/Predicado.h"
#include "platform/db/TQuery.h"

namespace velka::lookup {

qsizetype lastLineContaining(const QStringList& lines, const QString& text)
{
    qsizetype found = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(text))
            found = i;
    return found;
}

QString searchLine(SearchCase searchCase, const QString& column, const QString& operador, const QString& word)
{
    const QString identifier = quotedIdentifier(column);
    QString expression;
    QString value;
    switch (searchCase) {
    case SearchCase::Upper:
    case SearchCase::Lower:
        expression = searchFoldSql(identifier);
        value = searchFold(word);
        break;
    case SearchCase::Identical:
        expression = identifier;
        value = word;
        break;
    }
    return QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + Predicado(operador, value);
}

QStringList withSearchLine(const QStringList& sql, const QString& line)
{
    QStringList out = sql;
    const qsizetype where = lastLineContaining(out, kWhereMarker);
    const qsizetype order = lastLineContaining(out, kOrderByMarker);
    if (order > where)
        out.erase(out.begin() + where, out.begin() + order);
    out.insert(where, kWhereMarker);
    out.insert(where + 1, line);
    return out;
}

int countRowsUpTo(db::TQuery& query, int limit)
{
    while (query.fetchedRowCount() < limit && !query.fetchedAll())
        if (query.fetchMore(limit - query.fetchedRowCount()) == 0)
            break;
    return std::min(query.fetchedRowCount(), limit);
}

} // namespace velka::lookup
