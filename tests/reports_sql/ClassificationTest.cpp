// Pending and compensated advances, judged at cent precision, and the supplier
// totals over the advances listed.
#include "tests/reports_sql/StatementTesting.h"

using namespace reports_sql;
using velka::reports::ReportStatement;

namespace {

class ReportClassification : public StatementRowsSuite {};

const std::vector<int> pendingAdvances{101, 102, 103, 104, 111, 112, 121, 152, 161, 163, 171, 173, 192, 201, 211};
const std::vector<int> compensatedAdvances{131, 132, 133, 141, 151, 193, 221};

TEST_F(ReportClassification, PendingAndCompensatedChoices)
{
    struct Case {
        bool pendentes;
        bool compensados;
        std::vector<int> expected;
    } const cases[] = {
        {true, false, pendingAdvances},
        {false, true, compensatedAdvances},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pendentes " << c.pendentes << ", compensados " << c.compensados);
        auto f = marchFilters();
        f.pendentes = c.pendentes;
        f.compensados = c.compensados;
        EXPECT_EQ(chaves(runStatement(ReportStatement::Relatorio, f)), c.expected);
        EXPECT_EQ(runStatement(ReportStatement::RelatorioSintetico, f).empty(), c.expected.empty());
    }
}

// Amounts are binary floating point on the embedded database: 0.01 + 40.05 falls
// short of 40.06 and 0.10 + 0.20 overshoots 0.30. Settled to the cent is settled.
TEST_F(ReportClassification, SettledToTheCentCountsAsCompensated)
{
    auto compensatedOnly = marchFilters();
    compensatedOnly.pendentes = false;
    const Rows rows = runStatement(ReportStatement::Relatorio, compensatedOnly);
    // 131: two titles paid with the advance, 0.01 + 40.05 against 40.06.
    EXPECT_NEAR(num(onlyRowOf(rows, 131), "T_COMPENSADO"), 40.06, 1e-9);
    // 133: an instalment of 0.10 and a title of 0.20 against 0.30; the title is kept
    // although instalments plus payments overshoot the advance in binary.
    EXPECT_NEAR(num(onlyRowOf(rows, 133), "T_COMPENSADO"), 0.30, 1e-9);
    EXPECT_EQ(column(runDetail(133, compensatedOnly), "DOC"), (QVariantList{"NF - 9033", "TIT.AD DUP-933"}));
    // 132: two instalments, 0.10 + 0.20 against 0.30: the advance, fully settled,
    // gets no line of its own.
    EXPECT_NEAR(num(onlyRowOf(rows, 132), "T_COMPENSADO"), 0.30, 1e-9);
    EXPECT_EQ(column(runDetail(132, compensatedOnly), "DOC"), (QVariantList{"NF - 9032", "NF - 9032"}));

    auto pendingOnly = marchFilters();
    pendingOnly.compensados = false;
    for (int chave : {131, 132, 133})
        EXPECT_TRUE(runDetail(chave, pendingOnly).empty()) << chave;
}

// The supplier totals add up the advances that pass the choice, not all of them.
TEST_F(ReportClassification, SupplierTotalsCoverTheListedAdvances)
{
    const Rows both = rowsWhere(runStatement(ReportStatement::Relatorio, marchFilters()), "CODIGO_FORNECEDOR", 30);
    ASSERT_EQ(both.size(), 4u);
    for (const Row& row : both) {
        EXPECT_NEAR(num(row, "TOTAL_COMPENSADO"), 350 + 40.06 + 0.30 + 0.30, 1e-9);
        EXPECT_NEAR(num(row, "TOTAL_RESARCIDO"), 0, 1e-9);
    }
    const Rows reimbursed = rowsWhere(runStatement(ReportStatement::Relatorio, marchFilters()), "CODIGO_FORNECEDOR", 20);
    ASSERT_FALSE(reimbursed.empty());
    for (const Row& row : reimbursed)
        EXPECT_NEAR(num(row, "TOTAL_RESARCIDO"), 300 + 150, 1e-9);

    auto pendingOnly = marchFilters();
    pendingOnly.compensados = false;
    const Rows pending = rowsWhere(runStatement(ReportStatement::Relatorio, pendingOnly), "CODIGO_FORNECEDOR", 30);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_NEAR(num(pending.front(), "TOTAL_COMPENSADO"), 350, 1e-9);
}

} // namespace
