#pragma once
// A small ERP database of supplier advances whose report figures are known.
#include "tests/support/TestFixture.h"

namespace reportstest {

// The fixture's rows (company 1 "EMPRESA UM" is the session's company; companies
// 1 and 2 are permitted; March 2024; base date 30/04/2024; account 100 on every advance):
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
void insertFixtureRows(const velka::erp::TestDatabase& fx);

} // namespace reportstest
