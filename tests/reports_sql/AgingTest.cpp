// Days outstanding and the aging buckets: the analytic statement's DIAS_EM_ABERTO
// and SALDO_ABERTO and the aging statement's buckets, on advances paid at the
// buckets' edges before the base date 30/04/2024.
#include "tests/reports_sql/StatementTesting.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TQuery.h"
#include "reports/AgingBuckets.h"
#include "reports/ReportParams.h"
#include "tests/support/StatementRun.h"

using namespace reports_sql;
using advancetest::AdvanceRows;
using velka::reports::AgingBuckets;
using velka::reports::ReportFilters;
using velka::reports::ReportStatement;

namespace {

// Supplier 10 in company 1: one advance at each side of each edge, a partly
// reimbursed one and one whose instalment is entered after the base date.
// Supplier 20 in company 2: a dollar advance at a closing rate of 5,2.
AdvanceRows agingFixtureRows()
{
    AdvanceRows rows;
    rows.company(1, "EMPRESA UM");
    rows.company(2, "EMPRESA DOIS");
    rows.account(100, "ADIANTAMENTOS");
    rows.currency(2, "DOLAR", {2023, 1, 1}, 5.0);
    rows.supplier({.code = 10, .name = "MERCURIO LTDA", .taxId = "10"});
    rows.supplier({.code = 20, .name = "ATLAS SA", .taxId = "20"});

    rows.advance({.title = 301, .supplier = 10, .issued = {2024, 3, 31}, .value = 100});  // 30 days
    rows.advance({.title = 302, .supplier = 10, .issued = {2024, 3, 30}, .value = 200});  // 31
    rows.advance({.title = 303, .supplier = 10, .issued = {2024, 3, 1}, .value = 300});   // 60
    rows.advance({.title = 304, .supplier = 10, .issued = {2024, 2, 29}, .value = 400});  // 61
    rows.advance({.title = 305, .supplier = 10, .issued = {2024, 1, 31}, .value = 500});  // 90
    rows.advance({.title = 306, .supplier = 10, .issued = {2023, 11, 2}, .value = 600});  // 180
    rows.advance({.title = 307, .supplier = 10, .issued = {2023, 11, 1}, .value = 700});  // 181
    // 20 days, 400 of 1.000 paid back on 20/04: 600 open.
    rows.advance({.title = 308, .supplier = 10, .issued = {2024, 4, 10}, .value = 1000});
    rows.reimbursement(308, {.receivable = 608, .issued = {2024, 4, 20}, .value = 400, .receivedOn = {2024, 4, 20}});
    // 46 days; settled by an instalment entered on 10/05, after the base date.
    rows.advance({.title = 309, .supplier = 10, .issued = {2024, 3, 15}, .value = 250});
    rows.invoice({.id = 509, .number = 9509, .issued = {2024, 5, 8}, .entered = {2024, 5, 10}, .total = 250});
    rows.instalment(509, 309, 250);
    // 1 day, US$ 100 at 5,2.
    rows.advance({.title = 310, .supplier = 20, .issued = {2024, 4, 29}, .value = 100, .company = 2, .currency = 2,
                  .closingRate = 5.2});
    return rows;
}

class Aging : public advancetest::AdvanceSuite {
public:
    static void SetUpTestSuite() { setUpSuite(agingFixtureRows(), true); }

protected:
    static ReportFilters filters(const QDate& base = {2024, 4, 30})
    {
        ReportFilters f;
        f.dataInicial = QDate(2023, 1, 1);
        f.dataFinal = QDate(2024, 4, 30);
        f.dataBase = base;
        f.pendentes = true;
        f.compensados = true;
        return f;
    }

    // The aging statement's rows with the given bucket edges.
    static Rows agingRows(const ReportFilters& f, const AgingBuckets& buckets)
    {
        velka::db::TQuery query;
        advancetest::prepareStatement(query, ReportStatement::RelatorioAging, f);
        velka::reports::setAgingParams(query, f, buckets);
        query.Open();
        Rows rows;
        for (query.First(); !query.Eof(); query.Next()) {
            Row row;
            for (const QString& name : query.fieldNames())
                row.insert(name, query.FieldByName(name).AsVariant());
            rows.push_back(std::move(row));
        }
        return rows;
    }

    static std::vector<double> bucketsOf(const Row& row)
    {
        std::vector<double> values;
        for (int b = 0; b < AgingBuckets::kCount; ++b)
            values.push_back(num(row, AgingBuckets::statementColumn(b).toLatin1().constData()));
        return values;
    }
};

TEST_F(Aging, DaysOutstandingAndOpenBalancePerAdvance)
{
    const Rows rows = runStatement(ReportStatement::Relatorio, filters());
    struct Case {
        int chave;
        int days;
        double open;
    } const cases[] = {
        {301, 30, 100},  {302, 31, 200},  {303, 60, 300},  {304, 61, 400}, {305, 90, 500},
        {306, 180, 600}, {307, 181, 700}, {308, 20, 600}, {309, 46, 250}, {310, 1, 520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chave);
        const Row row = onlyRowOf(rows, c.chave);
        EXPECT_EQ(num(row, "DIAS_EM_ABERTO"), static_cast<double>(c.days));
        EXPECT_NEAR(num(row, "SALDO_ABERTO"), c.open, 1e-9);
    }

    // A month later 309 is settled: listed among the compensated, without days or balance.
    const Rows later = runStatement(ReportStatement::Relatorio, filters({2024, 5, 31}));
    const Row settled = onlyRowOf(later, 309);
    EXPECT_TRUE(isNull(settled, "DIAS_EM_ABERTO"));
    EXPECT_TRUE(isNull(settled, "SALDO_ABERTO"));
    EXPECT_EQ(num(onlyRowOf(later, 301), "DIAS_EM_ABERTO"), 61.0);
}

TEST_F(Aging, BucketsSplitAtTheirEdgesAndAddUpToThePendingBalance)
{
    struct Case {
        const char* name;
        QDate base;
        const char* edges;
        std::vector<double> supplier10;
    } const cases[] = {
        // 0-30: 301, 308 | 31-60: 302, 303, 309 | 61-90: 304, 305 | 91-180: 306 | 181-: 307
        {"default", {2024, 4, 30}, "", {700, 750, 900, 600, 700}},
        // 309 settled by then; 308 at 51 days, 301 and 302 past 60, 303 to 305 past 90.
        {"after settlement", {2024, 5, 31}, "", {0, 600, 300, 1200, 1300}},
        // 0-15: none | 16-30: 301, 308 | 31-45: 302 | 46-60: 303, 309 | 61-: 304 to 307
        {"other edges", {2024, 4, 30}, "15,30,45,60", {0, 700, 200, 550, 2200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AgingBuckets buckets = AgingBuckets::parse(QString::fromLatin1(c.edges));
        const Rows rows = agingRows(filters(c.base), buckets);
        ASSERT_EQ(rows.size(), 2u);
        const Rows mercurioRows = rowsWhere(rows, "CODIGO_FORNECEDOR", 10);
        ASSERT_EQ(mercurioRows.size(), 1u);
        const Row& mercurio = mercurioRows.front();
        const std::vector<double> got = bucketsOf(mercurio);
        for (size_t b = 0; b < got.size(); ++b)
            EXPECT_NEAR(got[b], c.supplier10[b], 1e-9) << "bucket " << b;

        // Each row's buckets make its open balance, which is the synthetic report's
        // pending balance of that supplier and company.
        auto pending = filters(c.base);
        pending.compensados = false;
        const Rows synthetic = runStatement(ReportStatement::RelatorioSintetico, pending);
        ASSERT_EQ(synthetic.size(), rows.size());
        for (const Row& row : rows) {
            double sum = 0;
            for (const double v : bucketsOf(row))
                sum += v;
            EXPECT_NEAR(sum, num(row, "SALDO_ABERTO"), 1e-9);
            // (one company per supplier here)
            const Rows same = rowsWhere(synthetic, "CODIGO_FORNECEDOR", row.value("CODIGO_FORNECEDOR"));
            ASSERT_EQ(same.size(), 1u);
            EXPECT_NEAR(num(row, "SALDO_ABERTO"), num(same.front(), "SALDO"), 1e-9);
        }
        // The dollar advance in company 2, in national currency, in the first bucket.
        const Rows atlas = rowsWhere(rows, "CODIGO_FORNECEDOR", 20);
        ASSERT_EQ(atlas.size(), 1u);
        EXPECT_NEAR(bucketsOf(atlas.front()).front(), c.base.month() == 4 ? 520 : 0, 1e-9);
    }
}

TEST(AgingBuckets, EdgesNamesAndRefusals)
{
    const AgingBuckets standard = AgingBuckets::parse(QString());
    QStringList names;
    for (int b = 0; b < AgingBuckets::kCount; ++b)
        names << standard.columnName(b);
    EXPECT_EQ(names, (QStringList{"FAIXA_0_30", "FAIXA_31_60", "FAIXA_61_90", "FAIXA_91_180", "FAIXA_181_MAIS"}));
    EXPECT_EQ(standard.caption(4), QStringLiteral("Mais de 180 dias"));
    EXPECT_EQ(AgingBuckets::parse(QStringLiteral(" 7, 14,21 ,28")).columnName(1), QStringLiteral("FAIXA_8_14"));
    for (const char* bad : {"30,60,90", "30,60,90,180,365", "30,30,90,180", "60,30,90,180", "-1,30,60,90", "30,60,90,1e3",
                            "30,60,,180", "10.5,20,30,40"})
        EXPECT_THROW(AgingBuckets::parse(QString::fromLatin1(bad)), velka::Exception) << bad;
}

} // namespace
