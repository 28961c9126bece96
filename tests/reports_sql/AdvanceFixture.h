#pragma once
// A small ERP database of supplier advances, each advance there to show one rule
// of the report statements (see AdvanceFixture.cpp for the rows and what each
// shows), and a helper that runs a report statement the way the report window
// does: fresh query on "Data_Base", parameters set by their lower-case names,
// ordering applied in the before-open handler.
#include "tests/support/TestFixture.h"
#include "reports/ReportOrdering.h"
#include "reports/ReportStatements.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace velka::db {
class TDatabase;
class TQuery;
}

namespace reports_sql {

// The filters of one report run, defaulting to: every company, supplier and
// account, March 2024, base date 30/04/2024, no network, both kinds of advance.
struct Filters {
    double empresa = 0;
    double fornecedor = 0;
    double empenho = 0;
    QDate inicial{2024, 3, 1};
    QDate final_{2024, 3, 31};
    QDate base{2024, 4, 30};
    bool rede = false;
    bool pendentes = true;
    bool compensados = true;
};

using Row = QVariantMap; // field name -> value (null QVariant for NULL)
using Rows = std::vector<Row>;

// Sets every parameter of a report query from the filters through the report's own
// binding (AdvanceReportModule::setReportParams), as the window and velka-report do.
void setReportParams(velka::db::TQuery& query, const Filters& filters);

// Opens the statement on "Data_Base" and returns all its rows.
Rows runStatement(velka::reports::ReportStatement which, const Filters& filters,
                  velka::reports::ReportOrder order = velka::reports::ReportOrder::Numerica);
// The detail statement for one advance.
Rows runDetail(double chave, const Filters& filters,
               velka::reports::ReportOrder order = velka::reports::ReportOrder::Numerica);

// The rows whose column equals value (compared as numbers when both are numeric).
Rows rowsWhere(const Rows& rows, const QString& column, const QVariant& value);
// The values of one column, in row order.
QVariantList column(const Rows& rows, const QString& name);
// The distinct advance keys (CHAVE) of the rows, in ascending order.
std::vector<int> chaves(const Rows& rows);

// One fixture database for a whole test suite: the statements only read.
class AdvanceDatabaseTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    static velka::erp::TestDatabase* fixture();
    // A suite with rows of its own: companies 1 and 2 permitted to the test user,
    // then rowsSql (SQLite statements) in one transaction, and "Data_Base" opened.
    static void setUpDatabase(const char* rowsSql);

private:
    static std::unique_ptr<velka::erp::TestDatabase> s_fixture;
    static std::unique_ptr<velka::db::TDatabase> s_database;
};

} // namespace reports_sql

namespace reports_sql {

// A numeric column of a row; fails the test when the column is missing or NULL.
double num(const Row& row, const char* name);
// A column holds NULL.
bool isNull(const Row& row, const char* name);
// The calendar date of a date column.
QDate dateOf(const Row& row, const char* name);
// The only row of an advance in a main-statement result; fails when there is not exactly one.
Row onlyRowOf(const Rows& rows, int chave);

} // namespace reports_sql
