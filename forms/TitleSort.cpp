/*
 * Sorts a query by rewriting its SQL lines and reopening it; the ordering marker written each time
 * lets the next sort replace the clause instead of adding a second one.
 */
#include "forms/TitleSort.h"

#include "platform/db/TQuery.h"

#include <QCursor> // Cursor.h needs the full QCursor type
#include "platform/ui/Cursor.h"

namespace velka::forms {

namespace {
const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
} // namespace

QStringList sqlOrderedBy(const QStringList& sql, const QString& fieldName)
{
    QStringList out = sql;
    qsizetype marker = -1;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (out.at(i).contains(kOrderByMarker))
            marker = i;
    if (marker >= 0)
        out.erase(out.begin() + marker, out.end());
    else
        out.append(kWhereMarker);
    QString quoted = fieldName;
    // Doubling keeps a quote from ending the identifier early: a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out.append(kOrderByMarker);
    out.append(QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"'));
    return out;
}

void sortQueryBy(db::TQuery& query, const QString& fieldName)
{
    const ui::ScopedHourglass hourglass;
    query.setSql(sqlOrderedBy(query.SQL(), fieldName)); // a new text closes the query
    query.Open();
}

} // namespace velka::forms
