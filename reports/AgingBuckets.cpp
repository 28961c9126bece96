/*
 * Turns a comma-separated list of day limits into the edges of five buckets and derives from them
 * the parameter values, column names and captions of the aging report. The edges go to the query
 * through bind before it opens, and labelColumns works on the result once it is open. Bucket
 * indexes count from 0 here but from 1 in the SQL names, hence the additions of 1.
 */
#include "reports/AgingBuckets.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>

#include <algorithm>

namespace velka::reports {

AgingBuckets AgingBuckets::parse(const QString& text)
{
    AgingBuckets buckets;
    if (text.trimmed().isEmpty())
        return buckets;
    const QStringList parts = text.split(QLatin1Char(','));
    bool ok = parts.size() == kCount - 1;
    // The loop ends at the first bad part, so the previous edge is already filled in when it is
    // compared. "30,30,90,180" fails at i = 1 because 30 > 30 is false.
    for (qsizetype i = 0; ok && i < parts.size(); ++i) {
        const QString part = parts[i].trimmed();
        // Digits only: no sign, no decimals, at most five of them.
        ok = !part.isEmpty() && part.size() <= 5
            && std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        if (ok) {
            buckets.edges[static_cast<size_t>(i)] = part.toInt();
            ok = i == 0 || buckets.edges[static_cast<size_t>(i)] > buckets.edges[static_cast<size_t>(i - 1)];
        }
    }
    if (!ok)
        throw Exception(QStringLiteral("Aging buckets \"%1\": four increasing numbers of days are expected, as in "
                                       "\"30,60,90,180\"")
                            .arg(text));
    return buckets;
}

QString AgingBuckets::statementColumn(int bucket)
{
    return QStringLiteral("FAIXA_%1").arg(bucket + 1);
}

QString AgingBuckets::columnName(int bucket) const
{
    if (bucket == kCount - 1)
        return QStringLiteral("FAIXA_%1_MAIS").arg(edges.back() + 1);
    // A bucket starts the day after the previous edge, so that no day belongs to two: with the
    // default edges, bucket 1 runs from 30 + 1 to 60 and is named FAIXA_31_60.
    const int from = bucket == 0 ? 0 : edges[static_cast<size_t>(bucket - 1)] + 1;
    return QStringLiteral("FAIXA_%1_%2").arg(from).arg(edges[static_cast<size_t>(bucket)]);
}

QString AgingBuckets::caption(int bucket) const
{
    if (bucket == kCount - 1)
        return QCoreApplication::translate("AgingReport", "Mais de %1 dias").arg(edges.back());
    const int from = bucket == 0 ? 0 : edges[static_cast<size_t>(bucket - 1)] + 1;
    return QCoreApplication::translate("AgingReport", "%1 a %2 dias").arg(from).arg(edges[static_cast<size_t>(bucket)]);
}

QStringList AgingBuckets::captions() const
{
    QStringList all;
    for (int b = 0; b < kCount; ++b)
        all << caption(b);
    return all;
}

void AgingBuckets::bind(db::TQuery& query) const
{
    for (int i = 0; i < kCount - 1; ++i)
        query.ParamByName(QStringLiteral("limite_%1").arg(i + 1)).setAsFloat(edges[static_cast<size_t>(i)]);
}

void AgingBuckets::labelColumns(db::TQuery& query) const
{
    // A column the result lacks is passed over.
    for (int b = 0; b < kCount; ++b)
        if (db::TField* field = query.FindField(statementColumn(b)))
            field->setDisplayLabel(columnName(b));
}

} // namespace velka::reports
