/*
 * Runs a report statement through a query, copies the result into maps keyed by field name, and
 * picks rows and values out of that copy. runStatement and runDetail both go through open, which
 * closes its query before returning, so the other helpers need only the returned rows. A column
 * name missing from a row reads as an invalid QVariant, which counts as null throughout.
 */
#include "tests/reports_sql/StatementTesting.h"

#include "platform/db/TQuery.h"
#include "tests/support/StatementRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

using velka::reports::ReportFilters;
using velka::reports::ReportStatement;

namespace reports_sql {

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null matches only null. Without this test a null would go on to the conversions below, where
    // it could equal an empty string.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool aNum = false;
    bool bNum = false;
    const double x = a.toDouble(&aNum);
    const double y = b.toDouble(&bNum);
    // Integer 10 equals double 10.0 here, but once either side is a string the texts decide: "10"
    // matches 10, "010" does not.
    if (aNum && bNum && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return x == y;
    return a.toString() == b.toString();
}

Rows readAll(velka::db::TQuery& query)
{
    Rows rows;
    const QStringList names = query.fieldNames();
    for (query.First(); !query.Eof(); query.Next()) {
        Row row;
        for (const QString& name : names)
            row.insert(name, query.FieldByName(name).AsVariant());
        rows.push_back(std::move(row));
    }
    return rows;
}

Rows open(ReportStatement which, const ReportFilters& filters, std::optional<double> chave)
{
    velka::db::TQuery query;
    advancetest::prepareStatement(query, which, filters);
    // Only the detail statement passes a key; it must be set before Open to select the advance.
    if (chave)
        query.ParamByName(QStringLiteral("chave")).setAsFloat(*chave);
    query.Open();
    Rows rows = readAll(query);
    query.Close();
    return rows;
}

} // namespace

Rows runStatement(ReportStatement which, const ReportFilters& filters)
{
    return open(which, filters, std::nullopt);
}

Rows runDetail(double chave, const ReportFilters& filters)
{
    return open(ReportStatement::SubRelatorio, filters, chave);
}

Rows rowsWhere(const Rows& rows, const QString& name, const QVariant& value)
{
    Rows result;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(result),
                 [&](const Row& row) { return sameValue(row.value(name), value); });
    return result;
}

QVariantList column(const Rows& rows, const QString& name)
{
    QVariantList values;
    for (const Row& row : rows)
        values.append(row.value(name));
    return values;
}

std::vector<int> chaves(const Rows& rows)
{
    // The set both drops repeated keys and sorts them.
    std::set<int> keys;
    for (const Row& row : rows)
        keys.insert(row.value(QStringLiteral("CHAVE")).toInt());
    return {keys.begin(), keys.end()};
}

double num(const Row& row, const char* name)
{
    const QVariant value = row.value(QString::fromLatin1(name));
    // This failure doesn't stop the test: a null is reported and then returned as 0.
    EXPECT_FALSE(value.isNull()) << name << " is NULL";
    return value.toDouble();
}

bool isNull(const Row& row, const char* name)
{
    return row.value(QString::fromLatin1(name)).isNull();
}

QDate dateOf(const Row& row, const char* name)
{
    return row.value(QString::fromLatin1(name)).toDateTime().date();
}

Row onlyRowOf(const Rows& rows, int chave)
{
    const Rows found = rowsWhere(rows, QStringLiteral("CHAVE"), chave);
    EXPECT_EQ(found.size(), 1u) << "rows of advance " << chave;
    // The count check above lets execution continue, so front() needs this guard. With duplicates
    // the first row is returned.
    return found.empty() ? Row{} : found.front();
}

Row expectFigures(const Rows& main, const AdvanceFigures& figures)
{
    const Row row = onlyRowOf(main, figures.chave);
    EXPECT_NEAR(num(row, "VALOR_ADIANTAMENTO"), figures.valor, 1e-9);
    EXPECT_NEAR(num(row, "T_COMPENSADO"), figures.compensado, 1e-9);
    EXPECT_NEAR(num(row, "T_RESARCIDO"), figures.resarcido, 1e-9);
    return row;
}

} // namespace reports_sql
