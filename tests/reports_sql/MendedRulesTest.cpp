// The rules that make the analytic and synthetic figures agree: every amount in
// national currency, each document and each compensation counted once, a missing
// closing rate read as the quotation of the issue date, and a travel advance left
// out of every branch. Each advance below is the smallest case of one rule, on a
// supplier of its own.
#include "tests/reports_sql/StatementTesting.h"

#include <map>

using namespace reports_sql;
using velka::reports::ReportStatement;

namespace {

// March 2024, base date 30/04/2024. Index 2 is quoted 5.0; most foreign advances
// carry a closing rate of 4.0. Occurrence 7 records an advance settlement.
advancetest::AdvanceRows mendedRulesRows()
{
    advancetest::AdvanceRows rows;
    rows.company(1, "EMPRESA UM");
    rows.currency(2, "DOLAR", {2024, 1, 1}, 5.0);
    rows.occurrenceKind(7, "ACERTO DE ADIANTAMENTO");
    rows.settlementOccurrence(1, 7);
    rows.account(100, "ADIANTAMENTOS");
    const struct {
        int code;
        const char* name;
    } suppliers[] = {{31, "NOTA LIGADA"},    {32, "PARCELA E OCORRENCIA"}, {33, "TITULO PAGO"},
                     {34, "DOIS REGISTROS"}, {35, "DUAS PARCELAS"},        {36, "VIAGEM"},
                     {37, "VALOR REGISTRADO"}, {38, "SEM CAMBIO"},         {39, "PROPRIA LINHA"},
                     {40, "TITULO E DOIS REGISTROS"}, {41, "SEM REGISTRO"},      {42, "DOIS TITULOS PAGOS"},
                     {43, "PARCELA E TITULO"}};
    for (const auto& s : suppliers)
        rows.supplier({.code = s.code, .name = QString::fromLatin1(s.name)});
    const QDate issued(2024, 3, 5);

    // 301: foreign advance of 100 at 4.0 (400) with a linked invoice of 60 (240).
    rows.advance({.title = 301, .supplier = 31, .issued = issued, .value = 100, .currency = 2, .closingRate = 4.0,
                  .linkedInvoice = 801});
    rows.invoice({.id = 801, .number = 9801, .issued = {2024, 3, 10}, .entered = {2024, 3, 11}, .total = 60});

    // 302: foreign advance of 100 at 4.0 (400): an instalment of 30 (120), then the
    // settlement occurrence for the remaining 70 (280).
    rows.advance({.title = 302, .supplier = 32, .issued = issued, .value = 100, .currency = 2, .closingRate = 4.0});
    rows.invoice({.id = 802, .number = 9802, .issued = {2024, 3, 11}, .entered = {2024, 3, 12}, .total = 30});
    rows.instalment(802, 302, 30);
    rows.occurrence(302, 7, "ACERTO 302", "20/03/2024");

    // 303: foreign advance of 100 at 4.0 (400) pays 25 of a national title of 100:
    // the amount paid is in the advance's currency (100).
    rows.advance({.title = 303, .supplier = 33, .issued = issued, .value = 100, .currency = 2, .closingRate = 4.0});
    rows.titlePaid(303, {.title = 903, .date = {2024, 3, 15}, .value = 100, .paid = 25});

    // 304: national advance of 1000 recorded in two parts (600 and 400); it pays a
    // title of 300, and RC-704 gives 100 back on the first part.
    rows.advance({.title = 304, .supplier = 34, .issued = issued, .value = 1000, .records = QList<double>{600, 400}});
    rows.titlePaid(304, {.title = 904, .date = {2024, 3, 15}, .value = 300, .paid = 300});
    rows.reimbursement(304, {.receivable = 704, .issued = {2024, 3, 20}, .value = 100, .receivedOn = {2024, 3, 21}});

    // 305: national advance of 1000: two instalments (200 and 300), a title of 250
    // paid with it, RC-705 of 250 given back. Settled in full.
    rows.advance({.title = 305, .supplier = 35, .issued = issued, .value = 1000});
    rows.invoice({.id = 805, .number = 9805, .issued = {2024, 3, 11}, .entered = {2024, 3, 12}, .total = 500});
    rows.instalment(805, 305, 200);
    rows.instalment(805, 305, 300);
    rows.titlePaid(305, {.title = 905, .date = {2024, 3, 15}, .value = 250, .paid = 250});
    rows.reimbursement(305, {.receivable = 705, .issued = {2024, 3, 20}, .value = 250, .receivedOn = {2024, 3, 22}});

    // 306: one title, two advance records: 300 for a trip, 200 given back by RC-706.
    rows.advance({.title = 306, .supplier = 36, .issued = issued, .value = 500, .records = QList<double>{300, 200}});
    rows.travel(306, 0);
    rows.reimbursement(306, {.receivable = 706, .issued = {2024, 3, 20}, .value = 200, .receivedOn = {2024, 3, 21},
                             .record = 1});

    // 307: national advance of 1000 recorded as 900; RC-707 gives 200 back.
    rows.advance({.title = 307, .supplier = 37, .issued = issued, .value = 1000, .records = QList<double>{900}});
    rows.reimbursement(307, {.receivable = 707, .issued = {2024, 3, 20}, .value = 200, .receivedOn = {2024, 3, 22}});

    // 308: foreign advance of 100 with no closing rate recorded (the 5.0 quotation:
    // 500); RC-708 gives 150 back in national currency.
    rows.advance({.title = 308, .supplier = 38, .issued = issued, .value = 100, .currency = 2,
                  .closingRate = std::nullopt});
    rows.reimbursement(308, {.receivable = 708, .issued = {2024, 3, 20}, .value = 150, .receivedOn = {2024, 3, 22}});

    // 309: foreign advance of 100 at 4.0 (400) pays 20 of a national title of 80
    // (80) and RC-709 gives 10 back at 4.0 (40): the payment is carried by the
    // advance's own row, as the advance was reimbursed.
    rows.advance({.title = 309, .supplier = 39, .issued = issued, .value = 100, .currency = 2, .closingRate = 4.0});
    rows.titlePaid(309, {.title = 909, .date = {2024, 3, 15}, .value = 80, .paid = 20});
    rows.reimbursement(309, {.receivable = 709, .issued = {2024, 3, 20}, .value = 10, .receivedOn = {2024, 3, 22},
                             .currency = 2, .closingRate = 4.0});

    // 310: national advance of 1000 recorded in two parts (600 and 400) pays a title
    // of 300: the payment counts once, on the advance at its value.
    rows.advance({.title = 310, .supplier = 40, .issued = issued, .value = 1000, .records = QList<double>{600, 400}});
    rows.titlePaid(310, {.title = 910, .date = {2024, 3, 15}, .value = 300, .paid = 300});

    // 311: national advance of 700 with no advance record pays a title of 250: the
    // title counts, at the advance title's value.
    rows.advance({.title = 311, .supplier = 41, .issued = {2024, 3, 8}, .value = 700, .records = QList<double>{}});
    rows.titlePaid(311, {.title = 911, .date = {2024, 3, 10}, .value = 250, .paid = 250});

    // 312: national advance of 500 pays two titles of 300: each is within the
    // advance by itself, so both count (600, a balance of -100).
    rows.advance({.title = 312, .supplier = 42, .issued = issued, .value = 500});
    rows.titlePaid(312, {.title = 912, .date = {2024, 3, 15}, .value = 300, .paid = 300});
    rows.titlePaid(312, {.title = 922, .date = {2024, 3, 16}, .value = 300, .paid = 300});

    // 313: national advance of 500 pays an instalment of 300 and a title of 300:
    // the title with the instalments passes the advance and is left out.
    rows.advance({.title = 313, .supplier = 43, .issued = issued, .value = 500});
    rows.invoice({.id = 813, .number = 9813, .issued = {2024, 3, 11}, .entered = {2024, 3, 12}, .total = 300});
    rows.instalment(813, 313, 300);
    rows.titlePaid(313, {.title = 913, .date = {2024, 3, 15}, .value = 300, .paid = 300});
    return rows;
}

class ReportMendedRules : public advancetest::AdvanceSuite {
public:
    static void SetUpTestSuite() { setUpSuite(mendedRulesRows(), true); }
};

// Each advance's one row in the main statement, and its supplier's one row in
// the synthetic statement with the same figures.
TEST_F(ReportMendedRules, EveryStatementCountsEachAdvanceOnceInNationalCurrency)
{
    const AdvanceFigures cases[] = {
        {301, "linked invoice of a foreign advance converted", 400, 240, 0},
        {302, "instalment and occurrence of a foreign advance converted", 400, 400, 0},
        {303, "amount paid with a foreign advance converted", 400, 100, 0},
        {304, "compensation counted once for two advance records", 1000, 300, 100},
        {305, "compensation counted once for two instalments", 1000, 750, 250},
        {307, "the advance's value is the title's, not the recorded amount", 1000, 0, 200},
        {308, "no closing rate: the issue-date quotation converts every branch", 500, 0, 150},
        {309, "compensation on the advance's own row converted", 400, 80, 40},
        {310, "a title paid with an advance of two records counted once", 1000, 300, 0},
        {311, "a title paid with an advance that has no advance record", 700, 250, 0},
        {312, "titles paid with the advance tested one by one, not by their running total", 500, 600, 0},
        {313, "a paid title that passes the advance with the instalments left out", 500, 300, 0},
    };
    const Rows main = runStatement(ReportStatement::Relatorio, marchFilters());
    const Rows synthetic = runStatement(ReportStatement::RelatorioSintetico, marchFilters());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chave << ": " << c.rule);
        const Row row = expectFigures(main, c);

        const Rows supplier = rowsWhere(synthetic, QStringLiteral("CODIGO_FORNECEDOR"), row.value("CODIGO_FORNECEDOR"));
        ASSERT_EQ(supplier.size(), 1u);
        EXPECT_NEAR(num(supplier.front(), "VALOR_ADIANTAMENTO"), c.valor, 1e-9);
        EXPECT_NEAR(num(supplier.front(), "COMPENSADO"), c.compensado, 1e-9);
        EXPECT_NEAR(num(supplier.front(), "RESARCIDO"), c.resarcido, 1e-9);
        EXPECT_NEAR(num(supplier.front(), "SALDO"), c.valor - c.compensado - c.resarcido, 1e-9);
    }
}

// 306 holds a travel record beside a reimbursed one: the title is a travel
// advance, so neither its reimbursement nor its own row is listed anywhere.
TEST_F(ReportMendedRules, AnyTravelRecordOfTheTitleLeavesTheAdvanceOut)
{
    EXPECT_TRUE(rowsWhere(runStatement(ReportStatement::Relatorio, marchFilters()), "CHAVE", 306).empty());
    EXPECT_TRUE(rowsWhere(runStatement(ReportStatement::RelatorioSintetico, marchFilters()), "CODIGO_FORNECEDOR", 36).empty());
    EXPECT_TRUE(runDetail(306, marchFilters()).empty());
}

struct Line {
    const char* doc;
    double valorAdiantamento;
    double compensado;
    double resarcido;
    double saldo;
};

// The detail lines of an advance share its value, so the running balance starts
// from the title's value on every line and ends at the main statement's balance.
TEST_F(ReportMendedRules, DetailLinesRunFromTheAdvanceValue)
{
    const struct {
        int chave;
        std::vector<Line> lines;
    } cases[] = {
        {307, {{"TIT - AD-307", 1000, 0, 0, 1000}, {"TIT - RC-707", 1000, 0, 200, 800}}},
        {302, {{"TIT - AD-302", 400, 0, 0, 400}, {"NF - 9802", 400, 120, 0, 280}, {"OCR-ACERTO 302", 400, 280, 0, 0}}},
        {308, {{"TIT - AD-308", 500, 0, 0, 500}, {"TIT - RC-708", 500, 0, 150, 350}}},
        {310, {{"TIT.AD DUP-910", 1000, 300, 0, 700}}},
        {311, {{"TIT.AD DUP-911", 700, 250, 0, 450}}},
        {312, {{"TIT.AD DUP-912", 500, 300, 0, 200}, {"TIT.AD DUP-922", 500, 300, 0, -100}}},
        {313, {{"NF - 9813", 500, 300, 0, 200}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chave);
        const Rows rows = runDetail(c.chave, marchFilters());
        ASSERT_EQ(rows.size(), c.lines.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(c.lines[i].doc);
            EXPECT_EQ(rows[i].value("DOC").toString(), QString::fromLatin1(c.lines[i].doc));
            EXPECT_NEAR(num(rows[i], "VALOR_ADIANTAMENTO"), c.lines[i].valorAdiantamento, 1e-9);
            EXPECT_NEAR(num(rows[i], "COMPENSADO"), c.lines[i].compensado, 1e-9);
            EXPECT_NEAR(num(rows[i], "RESARCIDO"), c.lines[i].resarcido, 1e-9);
            EXPECT_NEAR(num(rows[i], "SALDO"), c.lines[i].saldo, 1e-9);
        }
    }
}

} // namespace

namespace {

// With no national currency configured, every branch reads the configuration the
// same way: a title in index 1 is converted by that index's quotation (here 2.0)
// in the advance's line, its own row and its documents alike, so the advance has
// one row and one value.
class ReportNoNationalCurrency : public advancetest::AdvanceSuite {
public:
    static void SetUpTestSuite()
    {
        advancetest::AdvanceRows rows;
        rows.company(1, "EMPRESA UM");
        rows.account(100, "ADIANTAMENTOS");
        rows.supplier({.code = 51, .name = QStringLiteral("SEM MOEDA NACIONAL")});
        rows.nationalCurrency(std::nullopt);
        rows.quotation(1, {2024, 1, 1}, 2.0);
        // 321: 700 in index 1 with an instalment of 300.
        rows.advance({.title = 321, .supplier = 51, .issued = {2024, 3, 5}, .value = 700});
        rows.invoice({.id = 821, .number = 9821, .issued = {2024, 3, 11}, .entered = {2024, 3, 12}, .total = 300});
        rows.instalment(821, 321, 300);
        setUpSuite(rows, true);
    }
};

TEST_F(ReportNoNationalCurrency, OneAdvanceHasOneValueInEveryStatement)
{
    const Rows main = runStatement(ReportStatement::Relatorio, marchFilters());
    expectFigures(main, {321, "index 1 converted by its quotation in every branch", 1400, 600, 0});

    const Rows synthetic = runStatement(ReportStatement::RelatorioSintetico, marchFilters());
    ASSERT_EQ(synthetic.size(), 1u);
    EXPECT_NEAR(num(synthetic.front(), "VALOR_ADIANTAMENTO"), 1400, 1e-9);
    EXPECT_NEAR(num(synthetic.front(), "COMPENSADO"), 600, 1e-9);

    const Rows detail = runDetail(321, marchFilters());
    ASSERT_EQ(detail.size(), 2u);
    for (const Row& line : detail)
        EXPECT_NEAR(num(line, "VALOR_ADIANTAMENTO"), 1400, 1e-9) << line.value("DOC").toString().toStdString();
    EXPECT_NEAR(num(detail.back(), "SALDO"), 800, 1e-9);
}

} // namespace
