#pragma once
// The statement tests' reading of the report statements: a statement run on
// "Data_Base" the way the report runs it (tests/support/StatementRun.h) and
// its rows taken whole, and helpers to pick rows and columns out of them. The
// rows they run on: tests/support/AdvanceFixture.h.
#include "reports/ReportFilters.h"
#include "reports/ReportStatements.h"
#include "tests/support/AdvanceFixture.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace reports_sql {

using advancetest::marchFilters;
using advancetest::StatementRowsSuite;

using Row = QVariantMap; // field name -> value (null QVariant for NULL)
using Rows = std::vector<Row>;

// Opens the statement with the filters (their order included) and returns all its rows.
Rows runStatement(velka::reports::ReportStatement which, const velka::reports::ReportFilters& filters);
// The detail statement for one advance.
Rows runDetail(double chave, const velka::reports::ReportFilters& filters);

// The rows whose column equals value (compared as numbers when both are numeric).
Rows rowsWhere(const Rows& rows, const QString& column, const QVariant& value);
// The values of one column, in row order.
QVariantList column(const Rows& rows, const QString& name);
// The distinct advance keys (CHAVE) of the rows, in ascending order.
std::vector<int> chaves(const Rows& rows);

// A numeric column of a row; fails the test when the column is missing or NULL.
double num(const Row& row, const char* name);
// A column holds NULL.
bool isNull(const Row& row, const char* name);
// The calendar date of a date column.
QDate dateOf(const Row& row, const char* name);
// The only row of an advance in a main-statement result; fails when there is not exactly one.
Row onlyRowOf(const Rows& rows, int chave);

// What the main statement sums for one advance, and the rule that case shows.
struct AdvanceFigures {
    int chave;
    const char* rule;
    double valor;      // VALOR_ADIANTAMENTO
    double compensado; // T_COMPENSADO
    double resarcido;  // T_RESARCIDO
};
// Checks the advance's only row among the main statement's rows against the
// figures, and returns that row.
Row expectFigures(const Rows& main, const AdvanceFigures& figures);

} // namespace reports_sql
