#pragma once
// Fixture databases of supplier advances for the report's tests: the two data
// sets the tests share, a database holding a set of rows, and test suites over
// one such database. The rows are written with AdvanceRows, the one way to make them.
#include "reports/ReportFilters.h"
#include "tests/support/AdvanceRows.h"
#include "tests/support/TestFixture.h"

#include <memory>

#include <gtest/gtest.h>

namespace velka::db {
class TDatabase;
}

namespace advancetest {

// The report's rows, whose printed figures are known (company 1 "EMPRESA UM" is
// the session's company; March 2024; base date 30/04/2024; account 100 on every
// advance):
//   supplier 10 MERCURIO LTDA, company 1
//     101  05/03  1.000,00  invoice 9001 instalment 400 (entered 10/03, total 600)
//     102  06/03    500,00  reimbursed 300 by RC-602 (issued 15/03)
//     103  07/03    200,00  invoice 9003 instalment 100 (entered 12/03, total 100)
//   supplier 20 ATLAS SA, company 1
//     111  08/03    500,00  invoice 9111 instalment 700 (entered 18/03): compensated, balance -200
//   supplier 30 ZENITE ME, company 1
//     121  09/03    250,00  no document
//   supplier 10, company 2
//     201  17/03  2.000,00  no document
// Accounts: 100 ADIANTAMENTOS (active, finance), 200 CONTA DESATIVADA (inactive),
// 300 SOMENTE CONTABIL (active, not for finance).
AdvanceRows reportRows();

// The statements' rows: each advance there to show one rule of the report
// statements (see AdvanceFixture.cpp for what each shows). March 2024; companies
// 1 and 2 are permitted to the test user, company 3 is not.
AdvanceRows statementRows();

// The filters of a run over the fixtures' period: every company, supplier and
// account, March 2024, base date 30/04/2024, no network, pending and compensated
// advances, numeric order.
velka::reports::ReportFilters marchFilters();

// A fresh fixture database with the rows, companies 1 and 2 permitted to its user.
std::unique_ptr<velka::erp::TestDatabase> advanceDatabase(const AdvanceRows& rows);

// A test suite over one fixture database, made once for the suite and freed after it.
class AdvanceSuite : public ::testing::Test {
public:
    static void TearDownTestSuite();

protected:
    // Makes the suite's database; with openDataBase, also connects "Data_Base" to
    // it, where the report statements run.
    static void setUpSuite(const AdvanceRows& rows, bool openDataBase = false);
    static velka::erp::TestDatabase& fixture();

private:
    static std::unique_ptr<velka::erp::TestDatabase> s_fixture;
    static std::unique_ptr<velka::db::TDatabase> s_database;
};

// A suite over the report's rows (no connection of the test's own).
class ReportRowsSuite : public AdvanceSuite {
public:
    static void SetUpTestSuite() { setUpSuite(reportRows()); }
};

// A suite over the statements' rows, "Data_Base" connected.
class StatementRowsSuite : public AdvanceSuite {
public:
    static void SetUpTestSuite() { setUpSuite(statementRows(), true); }
};

} // namespace advancetest
