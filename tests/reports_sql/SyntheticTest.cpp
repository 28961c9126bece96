// The synthetic statement: one row per supplier and company, with its share of all
// advances listed.
#include "tests/reports_sql/StatementTesting.h"

using namespace reports_sql;
using velka::reports::ReportStatement;

namespace {

class ReportSynthetic : public StatementRowsSuite {};

Rows ofSupplier(const Rows& rows, int supplier)
{
    return rowsWhere(rows, QStringLiteral("CODIGO_FORNECEDOR"), supplier);
}

TEST_F(ReportSynthetic, OneRowPerSupplierAndCompany)
{
    const Rows rows = runStatement(ReportStatement::RelatorioSintetico, marchFilters());
    // Supplier 10 gives two rows, one per company; suppliers 20, 30, 40, 50 and 60 give one each.
    ASSERT_EQ(rows.size(), 7u);

    // Supplier 10 has advances in companies 1 and 2. In company 1 the figures are
    // those of the analytic rows: every amount in national currency, 104's missing
    // closing rate read as the issue-date quotation (400 + 150 + 100 + 100).
    const Rows mercurio = ofSupplier(rows, 10);
    ASSERT_EQ(mercurio.size(), 2u);
    QVariantList values = column(mercurio, "VALOR_ADIANTAMENTO");
    // Sorted by amount so that the check doesn't depend on which company's row comes first.
    std::sort(values.begin(), values.end(), [](const QVariant& a, const QVariant& b) { return a.toDouble() < b.toDouble(); });
    // Company 1 adds up advances 101 to 104 (1000 + 500 + 400 + 500 = 2400); company 2 has only
    // 201. This must hold before the next line, which calls front() on the row found by 2400.
    ASSERT_EQ(values, (QVariantList{2000.0, 2400.0}));
    const Row company1 = rowsWhere(mercurio, "VALOR_ADIANTAMENTO", 2400.0).front();
    EXPECT_NEAR(num(company1, "COMPENSADO"), 750, 1e-9);
    EXPECT_NEAR(num(company1, "SALDO"), 2400 - 750, 1e-9);

    // Supplier 20: 800 + 800 advanced, 300 + 150 reimbursed. Supplier 30: 500 + 40.06 + 0.30 +
    // 0.30 advanced, all compensated except 150 of advance 121. Supplier 50: 700 + 300 + 50 + 200
    // + 100 compensated by 141, 151, 152, 163 and 193; 171 adds nothing because its invoice
    // entered after the base date.
    struct Case {
        int supplier;
        double valor;
        double compensado;
        double resarcido;
    } const cases[] = {
        {20, 1600, 0, 450},
        {30, 540.66, 390.66, 0},
        {50, 3250, 1350, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.supplier);
        const Rows one = ofSupplier(rows, c.supplier);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_NEAR(num(one.front(), "VALOR_ADIANTAMENTO"), c.valor, 1e-9);
        EXPECT_NEAR(num(one.front(), "COMPENSADO"), c.compensado, 1e-9);
        EXPECT_NEAR(num(one.front(), "RESARCIDO"), c.resarcido, 1e-9);
        EXPECT_NEAR(num(one.front(), "SALDO"), c.valor - c.compensado - c.resarcido, 1e-9);
    }

    // With the filter on company 2 only advance 201 is left, so supplier 10's company 1 row must
    // disappear.
    auto company2 = marchFilters();
    company2.codigoEmpresa = 2;
    const Rows only2 = runStatement(ReportStatement::RelatorioSintetico, company2);
    ASSERT_EQ(only2.size(), 1u);
    EXPECT_NEAR(num(only2.front(), "VALOR_ADIANTAMENTO"), 2000, 1e-9);
    EXPECT_EQ(only2.front().value("RAZAO_SOCIAL_EMPRESA").toString(), "( 2 ) - EMPRESA DOIS");
}

TEST_F(ReportSynthetic, PercentagesShareTheListedTotal)
{
    // Leaving out compensated advances shrinks the total, so the shares must be worked out again
    // over what is still listed.
    for (bool pendentesOnly : {false, true}) {
        SCOPED_TRACE(pendentesOnly ? "pending only" : "pending and compensated");
        auto f = marchFilters();
        f.compensados = !pendentesOnly;
        const Rows rows = runStatement(ReportStatement::RelatorioSintetico, f);
        // With a single row the share would be 100 whatever the divisor, and the checks below
        // would prove little.
        ASSERT_GT(rows.size(), 1u);
        double total = 0;
        double percentSum = 0;
        for (const Row& row : rows) {
            total += num(row, "VALOR_ADIANTAMENTO");
            percentSum += num(row, "PERCENTUAL");
        }
        EXPECT_NEAR(percentSum, 100, 1e-9);
        // A second pass, since the total is known only after every row has been added. Calling num
        // also demands a non-null share from each row, even one whose amount is 0.
        for (const Row& row : rows)
            EXPECT_NEAR(num(row, "PERCENTUAL"), num(row, "VALOR_ADIANTAMENTO") / total * 100, 1e-9);
    }

    // Pending only: supplier 30 keeps only 121.
    auto pendingOnly = marchFilters();
    pendingOnly.compensados = false;
    const Rows zenite = ofSupplier(runStatement(ReportStatement::RelatorioSintetico, pendingOnly), 30);
    ASSERT_EQ(zenite.size(), 1u);
    // 131, 132 and 133 are settled to the cent and drop out, taking 540.66 down to 500; the 350 is
    // title 921, paid with 121.
    EXPECT_NEAR(num(zenite.front(), "VALOR_ADIANTAMENTO"), 500, 1e-9);
    EXPECT_NEAR(num(zenite.front(), "COMPENSADO"), 350, 1e-9);
}

// Supplier 60's only advance is worth 0: no share can be computed, and the run
// does not fail.
TEST_F(ReportSynthetic, NoPercentageWhenTheListedTotalIsZero)
{
    auto f = marchFilters();
    // The filter is what makes the total zero: listed with other suppliers, this row would have a
    // nonzero divisor.
    f.codigoFornecedor = 60;
    const Rows rows = runStatement(ReportStatement::RelatorioSintetico, f);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(num(rows.front(), "VALOR_ADIANTAMENTO"), 0, 1e-9);
    EXPECT_TRUE(isNull(rows.front(), "PERCENTUAL"));
}

} // namespace
