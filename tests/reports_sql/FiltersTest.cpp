// Which advances the statements list: period, base date, company, supplier and
// network, account, travel advances, cost allocation; and the caption columns.
#include "tests/reports_sql/StatementTesting.h"

#include <set>

using namespace reports_sql;
using velka::reports::ReportStatement;

namespace {

class ReportFilters : public StatementRowsSuite {};

std::vector<int> listed(const velka::reports::ReportFilters& filters)
{
    return chaves(runStatement(ReportStatement::Relatorio, filters));
}

std::set<int> suppliersListed(const velka::reports::ReportFilters& filters)
{
    std::set<int> suppliers;
    for (const Row& row : runStatement(ReportStatement::Relatorio, filters))
        suppliers.insert(row.value("CODIGO_FORNECEDOR").toInt());
    return suppliers;
}

// Left out with every filter open: 172 (paid after the period), 181 and 182 (travel
// advances), 191 (no cost allocation), 194 (rejected), 202 (company not permitted),
// and the titles paid with advances (not advances themselves). 173 is paid on the
// period's last day.
TEST_F(ReportFilters, OpenFiltersListEveryAdvanceOfThePeriod)
{
    const std::vector<int> expected{101, 102, 103, 104, 111, 112, 121, 131, 132, 133, 141,
                                    151, 152, 161, 163, 171, 173, 192, 193, 201, 211, 221};
    EXPECT_EQ(listed(marchFilters()), expected);

    auto april = marchFilters();
    april.dataInicial = QDate(2024, 4, 1);
    april.dataFinal = QDate(2024, 4, 30);
    EXPECT_EQ(listed(april), std::vector<int>{172});
}

TEST_F(ReportFilters, ExcludedAdvancesHaveNoDocumentLinesEither)
{
    for (int chave : {181, 182, 191, 194, 202}) {
        SCOPED_TRACE(chave);
        EXPECT_TRUE(runDetail(chave, marchFilters()).empty());
    }
}

TEST_F(ReportFilters, CompanyFilterWithinThePermittedCompanies)
{
    struct Case {
        double empresa;
        bool has101;
        bool has201;
    } const cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empresa);
        auto f = marchFilters();
        f.codigoEmpresa = c.empresa;
        const std::vector<int> keys = listed(f);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 101) == 1, c.has101);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 201) == 1, c.has201);
        if (c.empresa == 3) {
            EXPECT_TRUE(keys.empty());
        }
    }
}

// Suppliers 10, 20 and 30 form a network (20 shares 10's head office, 30 its tax id);
// 40 has neither, so the network filter with supplier 0 leaves it out.
TEST_F(ReportFilters, SupplierAndNetworkFilter)
{
    struct Case {
        double fornecedor;
        bool rede;
        std::set<int> suppliers;
    } const cases[] = {
        {0, false, {10, 20, 30, 40, 50, 60}},
        {10, false, {10}},
        {99, false, {}},
        {10, true, {10, 20, 30}},
        {20, true, {10, 20}},
        {30, true, {10, 30}},
        {0, true, {10, 20, 30, 50, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "supplier " << c.fornecedor << (c.rede ? " with network" : ""));
        auto f = marchFilters();
        f.codigoFornecedor = c.fornecedor;
        f.filtraRede = c.rede;
        EXPECT_EQ(suppliersListed(f), c.suppliers);
    }

    // The detail statement applies the same filter to each advance.
    auto alone = marchFilters();
    alone.codigoFornecedor = 10;
    auto network = alone;
    network.filtraRede = true;
    EXPECT_TRUE(runDetail(111, alone).empty());
    EXPECT_FALSE(runDetail(111, network).empty());
}

// Under the network filter each row names its own supplier, not the chosen one.
TEST_F(ReportFilters, NetworkRowsCaptionTheirOwnSupplier)
{
    auto f = marchFilters();
    f.codigoFornecedor = 10;
    f.filtraRede = true;
    const Rows rows = runStatement(ReportStatement::Relatorio, f);
    EXPECT_EQ(onlyRowOf(rows, 101).value("RAZAO_FORNECEDOR").toString(), "10 - MERCURIO LTDA");
    EXPECT_EQ(onlyRowOf(rows, 111).value("RAZAO_FORNECEDOR").toString(), "20 - ATLAS SA");
    EXPECT_EQ(runDetail(121, f).front().value("RAZAO_FORNECEDOR").toString(), "30 - ZENITE ME");
}

// 192 is allocated to account 200; 193's only cost row has no account.
TEST_F(ReportFilters, AccountFilter)
{
    struct Case {
        double empenho;
        bool has101;
        bool has192;
        bool has193;
    } const cases[] = {{0, true, true, true}, {100, true, false, false}, {200, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empenho);
        auto f = marchFilters();
        f.empenho = c.empenho;
        const std::vector<int> keys = listed(f);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 101) == 1, c.has101);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 192) == 1, c.has192);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 193) == 1, c.has193);
    }

    // The detail needs a known account for the advance's own line (and for invoices
    // and reimbursements), but not for occurrences: 193 shows its occurrence only,
    // while the main statement still counts both.
    const Rows lines = runDetail(193, marchFilters());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().value("DOC").toString(), "OCR-ACERTO 193");
    const Row advance = onlyRowOf(runStatement(ReportStatement::Relatorio, marchFilters()), 193);
    EXPECT_NEAR(num(advance, "T_COMPENSADO"), 100, 1e-9);

    auto account200 = marchFilters();
    account200.empenho = 200;
    EXPECT_EQ(column(runDetail(192, account200), "DOC"), QVariantList{"TIT - AD-192"});
}

// Documents dated after the base date do not count in the main statement and are not
// listed by the detail. 171 is settled in full by an invoice that entered in May.
TEST_F(ReportFilters, BaseDateCutsDocumentsOff)
{
    auto april = marchFilters(); // base 30/04
    auto may = marchFilters();
    may.dataBase = QDate(2024, 5, 31);

    const Row pendingInApril = onlyRowOf(runStatement(ReportStatement::Relatorio, april), 171);
    EXPECT_NEAR(num(pendingInApril, "T_COMPENSADO"), 0, 1e-9);
    const Row settledInMay = onlyRowOf(runStatement(ReportStatement::Relatorio, may), 171);
    EXPECT_NEAR(num(settledInMay, "T_COMPENSADO"), 600, 1e-9);

    auto pendingOnly = april;
    pendingOnly.compensados = false;
    EXPECT_EQ(rowsWhere(runStatement(ReportStatement::Relatorio, pendingOnly), "CHAVE", 171).size(), 1u);
    // The detail judges the advance by all its documents (settled), and lists none
    // dated after the base date: the pending advance prints without lines.
    EXPECT_TRUE(runDetail(171, pendingOnly).empty());
    EXPECT_TRUE(runDetail(171, april).empty());
    EXPECT_EQ(column(runDetail(171, may), "DOC"), QVariantList{"NF - 9071"});

    // 163 on 23/03: its payment (transaction of 23/03) counts, its reimbursement
    // (receivable issued 24/03) does not yet.
    auto march23 = marchFilters();
    march23.dataBase = QDate(2024, 3, 23);
    const Row before = onlyRowOf(runStatement(ReportStatement::Relatorio, march23), 163);
    EXPECT_NEAR(num(before, "T_COMPENSADO"), 200, 1e-9);
    EXPECT_NEAR(num(before, "T_RESARCIDO"), 0, 1e-9);

    // A linked invoice counts from its issue date in the main statement (13/03) but is
    // listed from its entry date (14/03) in the detail.
    auto march13 = marchFilters();
    march13.dataBase = QDate(2024, 3, 13);
    EXPECT_NEAR(num(onlyRowOf(runStatement(ReportStatement::Relatorio, march13), 151), "T_COMPENSADO"), 300, 1e-9);
    EXPECT_EQ(column(runDetail(151, march13), "DOC"), QVariantList{"TIT - AD-151"});
}

TEST_F(ReportFilters, CaptionColumns)
{
    const auto all = marchFilters();
    const Row main = runStatement(ReportStatement::Relatorio, all).front();
    EXPECT_EQ(main.value("RAZAO_FORNECEDOR").toString(), "< TODOS >");
    EXPECT_EQ(main.value("RAZAO_SOCIAL_EMPRESA").toString(), "< TODAS >");
    EXPECT_EQ(main.value("CONTA_CONTABIL").toString(), "< TODAS >");
    EXPECT_EQ(main.value("DESCRICAO_FORNECEDOR").toString(), "10 - MERCURIO LTDA");
    EXPECT_EQ(main.value("QUEBRA_FORNECEDOR").toString(), "MERCURIO LTDA 10");
    EXPECT_EQ(dateOf(main, "DATA_INICIAL"), all.dataInicial);
    EXPECT_EQ(dateOf(main, "DATA_FINAL"), all.dataFinal);
    EXPECT_EQ(dateOf(main, "DATA_BASE"), all.dataBase);
    const Row detail = runDetail(101, all).front();
    EXPECT_EQ(detail.value("RAZAO_FORNECEDOR").toString(), "< TODOS >");
    EXPECT_EQ(detail.value("RAZAO_SOCIAL_EMPRESA").toString(), "< TODAS >");
    const Row synthetic = runStatement(ReportStatement::RelatorioSintetico, all).front();
    EXPECT_EQ(synthetic.value("RAZAO_FORNECEDOR").toString(), "< TODOS >");
    EXPECT_EQ(synthetic.value("RAZAO_SOCIAL_EMPRESA").toString(), "< TODAS >");
    EXPECT_EQ(synthetic.value("CONTA_CONTABIL").toString(), "< TODAS >");

    auto chosen = marchFilters();
    chosen.codigoEmpresa = 1;
    chosen.codigoFornecedor = 10;
    chosen.empenho = 100;
    const Row mainChosen = runStatement(ReportStatement::Relatorio, chosen).front();
    EXPECT_EQ(mainChosen.value("RAZAO_FORNECEDOR").toString(), "10 - MERCURIO LTDA");
    EXPECT_EQ(mainChosen.value("RAZAO_SOCIAL_EMPRESA").toString(), "( 1 ) - EMPRESA UM");
    EXPECT_EQ(mainChosen.value("CONTA_CONTABIL").toString(), "( 100 ) - ADIANTAMENTOS");
    const Row detailChosen = runDetail(101, chosen).front();
    EXPECT_EQ(detailChosen.value("RAZAO_FORNECEDOR").toString(), "10 - MERCURIO LTDA");
    EXPECT_EQ(detailChosen.value("RAZAO_SOCIAL_EMPRESA").toString(), "( 1 ) - EMPRESA UM");
    const Row syntheticChosen = runStatement(ReportStatement::RelatorioSintetico, chosen).front();
    EXPECT_EQ(syntheticChosen.value("RAZAO_FORNECEDOR").toString(), "10MERCURIO LTDA");
    EXPECT_EQ(syntheticChosen.value("RAZAO_SOCIAL_EMPRESA").toString(), "( 1 ) - EMPRESA UM");
    EXPECT_EQ(syntheticChosen.value("CONTA_CONTABIL").toString(), "( 100 ) - ADIANTAMENTOS");
}

// The company list: "<Todas>" first, then the permitted companies by code.
TEST_F(ReportFilters, CompanyListOfPermittedCompanies)
{
    const Rows rows = runStatement(ReportStatement::Empresa, marchFilters());
    EXPECT_EQ(column(rows, "CODIGO"), (QVariantList{0, 1, 2}));
    EXPECT_EQ(column(rows, "RAZAO_SOCIAL"), (QVariantList{"<Todas>", "( 1 ) - EMPRESA UM", "( 2 ) - EMPRESA DOIS"}));
}

} // namespace
