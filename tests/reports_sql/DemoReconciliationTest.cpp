// The synthetic report against the analytic one on a generated demo database: a
// synthetic row is the sum of the analytic main rows of its supplier and company,
// for every filter of classification and order. Between the analytic main and
// detail statements, the only differences are the ones the README names: the
// main statement counts documents dated up to the base date, the detail's totals
// count them all; the detail dates a linked invoice by its entry and needs a cost
// row with a known account.
#include "tests/reports_sql/StatementTesting.h"

#include "erp/DemoGenerator.h"
#include "tests/support/StatementRun.h"
#include "erp/ErpDriver.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

using namespace reports_sql;
using velka::reports::ReportOrder;
using velka::reports::ReportStatement;

namespace {

struct Figures {
    double valor = 0;
    double compensado = 0;
    double resarcido = 0;
};

bool operator<(const Figures& a, const Figures& b)
{
    return std::tie(a.valor, a.compensado, a.resarcido) < std::tie(b.valor, b.compensado, b.resarcido);
}

class DemoReconciliation : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        velka::erp::registerErpDriver();
        s_dir = std::make_unique<QTemporaryDir>();
        velka::erp::DemoOptions options;
        options.advances = 3000;
        options.suppliers = 150;
        options.seed = 14;
        options.referenceDate = QDate(2024, 6, 30);
        options.hashIterations = 1000;
        const velka::erp::DemoSummary demo = velka::erp::generateDemoDatabase(s_dir->path(), options);

        s_database = std::make_unique<velka::db::TDatabase>();
        s_database->setDatabaseName(QStringLiteral("Data_Base"));
        s_database->setDriverName(QString::fromLatin1(velka::erp::ErpDriverName));
        s_database->setParams(
            velka::erp::connectionParams(s_dir->path(), demo.settings.user, demo.settings.password));
        s_database->Open();
        velka::erp::enableRole(*s_database, demo.settings.role, demo.settings.rolePassword);
    }
    static void TearDownTestSuite()
    {
        s_database.reset();
        s_dir.reset();
    }

protected:
    static velka::reports::ReportFilters year()
    {
        auto f = marchFilters();
        f.dataInicial = QDate(2024, 1, 1);
        f.dataFinal = QDate(2024, 12, 31);
        f.dataBase = QDate(2024, 9, 30);
        return f;
    }

    // The advance keys a query with the parameter "base" yields.
    static std::set<int> keys(const char* sql, const QDate& base)
    {
        velka::db::TQuery query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(QString::fromLatin1(sql));
        if (base.isValid())
            query.ParamByName(QStringLiteral("base")).setAsDate(base);
        query.Open();
        std::set<int> result;
        for (query.First(); !query.Eof(); query.Next())
            result.insert(query.Fields(0).AsInteger());
        return result;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<velka::db::TDatabase> s_database;
};

std::unique_ptr<QTemporaryDir> DemoReconciliation::s_dir;
std::unique_ptr<velka::db::TDatabase> DemoReconciliation::s_database;

// The demo data holds what the rules are about, in the report's period.
TEST_F(DemoReconciliation, DataHoldsEveryKindOfDocument)
{
    const struct {
        const char* what;
        const char* sql;
    } kinds[] = {
        {"foreign advances", "SELECT SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND CODIGO_INDICE <> 1"},
        {"no closing rate", "SELECT SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND VALOR_FECHAMENTO_CAMBIO IS NULL"},
        {"instalments", "SELECT SEQUENCIAL_TITULO_PAGAR FROM VELKA_MAT.VENCIMENTOS_NOTA"},
        {"titles paid", "SELECT SEQUENCIAL_TITULO_ADIANTAMENTO FROM VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO"},
        {"occurrences", "SELECT HO.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.HISTORICO_OCORRENCIA HO, VELKA_FIN.PARAMETROS PR"
                        " WHERE HO.ID_OCORRENCIA_PAGAR = PR.OCORRENCIA_ADIANTAMENTO"},
        {"linked invoices", "SELECT SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA IS NOT NULL"},
        {"reimbursements", "SELECT AF.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR AF,"
                           " VELKA_FIN.ADIANTAMENTO_RESARCIMENTO AR WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"},
        {"titles and reimbursement on one advance",
         "SELECT AF.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR AF, VELKA_FIN.ADIANTAMENTO_RESARCIMENTO AR,"
         " VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO PTA WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"
         " AND PTA.SEQUENCIAL_TITULO_ADIANTAMENTO = AF.SEQUENCIAL_TITULO_PAGAR"},
        {"two advance records on one title",
         "SELECT SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR GROUP BY SEQUENCIAL_TITULO_PAGAR HAVING COUNT(*) > 1"},
        {"a travel record beside a reimbursed one",
         "SELECT AF.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR AF, VELKA_VEN.ADIANTAMENTO_VIAGEM AV,"
         " VELKA_FIN.ADIANTAMENTO_FORNECEDOR AF2, VELKA_FIN.ADIANTAMENTO_RESARCIMENTO AR"
         " WHERE AV.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR AND AF2.SEQUENCIAL_TITULO_PAGAR = AF.SEQUENCIAL_TITULO_PAGAR"
         " AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF2.ID_ADIANTAMENTO_FORNECEDOR"},
        {"receivables in national currency for foreign advances",
         "SELECT AF.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR AF, VELKA_FIN.ADIANTAMENTO_RESARCIMENTO AR,"
         " VELKA_FIN.TITULO_RECEBER TR, VELKA_FIN.TITULO_PAGAR TP WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"
         " AND TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER AND TP.SEQUENCIAL_TITULO_PAGAR = AF.SEQUENCIAL_TITULO_PAGAR"
         " AND TP.CODIGO_INDICE <> TR.CODIGO_INDICE"},
    };
    for (const auto& k : kinds)
        EXPECT_FALSE(keys(k.sql, QDate()).empty()) << k.what;
}

// The two report statements with their document branches run side by side (as the
// report runs them) give the rows of the statement run whole: the same values,
// bit for bit, in the same order, for every form of filter.
TEST_F(DemoReconciliation, BranchesSideBySideGiveTheRowsOfTheStatementRunWhole)
{
    auto company = year();
    company.codigoEmpresa = 1;
    auto alphabetical = year();
    alphabetical.ordem = ReportOrder::Alfabetica;
    alphabetical.compensados = true;
    auto settled = year();
    settled.pendentes = false;
    settled.compensados = true;
    auto network = year();
    const std::set<int> suppliers = keys(
        "SELECT CODIGO_FORNECEDOR FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND DATA_BAIXA >= '2024-01-01'", QDate());
    ASSERT_FALSE(suppliers.empty());
    network.codigoFornecedor = *suppliers.begin();
    network.filtraRede = true;
    const std::pair<const char*, velka::reports::ReportFilters> filters[] = {
        {"year", year()}, {"company 1", company}, {"alphabetical, both classes", alphabetical},
        {"settled only", settled}, {"a supplier's network", network}};

    for (const ReportStatement which : {ReportStatement::Relatorio, ReportStatement::RelatorioSintetico}) {
        for (const auto& [label, f] : filters) {
            SCOPED_TRACE(std::string(label) + (which == ReportStatement::Relatorio ? ", analytic" : ", synthetic"));
            velka::db::TQuery whole;
            velka::db::TQuery split;
            advancetest::prepareStatement(whole, which, f);
            advancetest::prepareStatement(split, which, f);
            whole.setParallelBranches(false);
            split.setParallelBranches(true); // the synthetic statement runs whole in the report
            ASSERT_TRUE(split.parallelBranches());
            whole.Open();
            split.Open();
            while (whole.fetchMore(1000) > 0 || split.fetchMore(1000) > 0) {
            }
            ASSERT_GT(whole.fetchedRowCount(), 0);
            ASSERT_EQ(split.fetchedRowCount(), whole.fetchedRowCount());
            const QStringList names = whole.fieldNames();
            ASSERT_EQ(split.fieldNames(), names);
            for (int row = 0; row < whole.fetchedRowCount(); ++row) {
                for (int c = 0; c < names.size(); ++c) {
                    const QVariant a = whole.value(row, c);
                    const QVariant b = split.value(row, c);
                    ASSERT_TRUE(a.typeId() == b.typeId() && a == b)
                        << "row " << row << ", " << names[c].toStdString() << ": " << a.toString().toStdString()
                        << " whole, " << b.toString().toStdString() << " side by side";
                }
            }
        }
    }
}

// For every supplier and company, the synthetic row holds the sums of the analytic
// main rows: pending only, compensated only and both, in either order.
TEST_F(DemoReconciliation, SyntheticRowsAreTheSumsOfTheAnalyticRows)
{
    const std::array<std::pair<bool, bool>, 3> classifications = {{{true, false}, {false, true}, {true, true}}};
    int rowsCompared = 0;
    for (const auto& [pendentes, compensados] : classifications) {
        for (const ReportOrder order : {ReportOrder::Numerica, ReportOrder::Alfabetica}) {
            SCOPED_TRACE(testing::Message() << (pendentes ? "pending " : "") << (compensados ? "compensated " : "")
                                            << (order == ReportOrder::Numerica ? "numeric" : "alphabetical"));
            auto f = year();
            f.pendentes = pendentes;
            f.compensados = compensados;
            f.ordem = order;

            // The main rows summed per supplier and company, kept per supplier: the
            // synthetic statement names the company only when one is chosen.
            std::map<std::pair<int, int>, Figures> sums;
            for (const Row& row : runStatement(ReportStatement::Relatorio, f)) {
                Figures& s = sums[{row.value("CODIGO_FORNECEDOR").toInt(), row.value("CODIGO_EMPRESA").toInt()}];
                s.valor += num(row, "VALOR_ADIANTAMENTO");
                s.compensado += num(row, "T_COMPENSADO");
                s.resarcido += num(row, "T_RESARCIDO");
            }
            std::map<int, std::vector<Figures>> expected;
            for (const auto& [key, s] : sums)
                expected[key.first].push_back(s);

            std::map<int, std::vector<Figures>> actual;
            const Rows synthetic = runStatement(ReportStatement::RelatorioSintetico, f);
            for (const Row& row : synthetic) {
                const Figures s{num(row, "VALOR_ADIANTAMENTO"), num(row, "COMPENSADO"), num(row, "RESARCIDO")};
                EXPECT_NEAR(num(row, "SALDO"), s.valor - s.compensado - s.resarcido, 0.005);
                actual[row.value("CODIGO_FORNECEDOR").toInt()].push_back(s);
            }
            EXPECT_EQ(synthetic.size(), sums.size());
            ASSERT_GT(synthetic.size(), 20u);

            for (auto& [supplier, rows] : expected) {
                SCOPED_TRACE(testing::Message() << "supplier " << supplier);
                std::vector<Figures>& got = actual[supplier];
                ASSERT_EQ(got.size(), rows.size());
                std::sort(rows.begin(), rows.end());
                std::sort(got.begin(), got.end());
                for (size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_NEAR(got[i].valor, rows[i].valor, 0.005);
                    EXPECT_NEAR(got[i].compensado, rows[i].compensado, 0.005);
                    EXPECT_NEAR(got[i].resarcido, rows[i].resarcido, 0.005);
                    ++rowsCompared;
                }
            }
        }
    }
    EXPECT_GT(rowsCompared, 200);
}

// An advance's detail lines (dated up to the base date) add up to its main row,
// except where the detail dates a linked invoice by its entry (issued by the base
// date, entered later) or finds no cost row with a known account. The detail's
// totals count every document, so they differ from the main row's only for
// advances with a document dated after the base date.
TEST_F(DemoReconciliation, DetailDiffersFromTheMainRowOnlyWhereTheReadmeSays)
{
    const auto f = year();
    const std::set<int> invoiceEnteredLater = keys(
        "SELECT TP.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.TITULO_PAGAR TP, VELKA_MAT.NOTA_ENTRADA NE"
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA AND NE.DATA_EMISSAO <= :base AND NE.DATA_ENTRADA > :base"
        " AND NOT EXISTS (SELECT 1 FROM VELKA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)",
        f.dataBase);
    const std::set<int> noKnownAccount = keys(
        "SELECT TP.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.TITULO_PAGAR TP WHERE TP.ORIGEM = 'A' AND NOT EXISTS"
        " (SELECT 1 FROM VELKA_FIN.CUSTO_TITULO_PAGAR C, VELKA_GER.EMPENHO E"
        "   WHERE C.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR AND E.CODIGO_EMPENHO = C.CODIGO_EMPENHO)",
        QDate());
    // Every dated document of an advance that the statements read, after the base date.
    const std::set<int> laterDocument = keys(
        "SELECT VN.SEQUENCIAL_TITULO_PAGAR FROM VELKA_MAT.VENCIMENTOS_NOTA VN, VELKA_MAT.NOTA_ENTRADA NE"
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = VN.SEQUENCIAL_NOTA_ENTRADA AND NE.DATA_ENTRADA > :base"
        " UNION SELECT PTA.SEQUENCIAL_TITULO_ADIANTAMENTO FROM VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO PTA,"
        " VELKA_FIN.TRANSACAO_TITULO_PAGAR TRTP WHERE TRTP.ID_TRANSACAO_TITULO_PAGAR = PTA.ID_TRANSACAO_TITULO_PAGAR"
        " AND TRTP.DATA > :base"
        " UNION SELECT AF.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR AF, VELKA_FIN.ADIANTAMENTO_RESARCIMENTO AR,"
        " VELKA_FIN.TITULO_RECEBER TR WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"
        " AND TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER AND TR.DATA_EMISSAO > :base"
        " UNION SELECT HO.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.HISTORICO_OCORRENCIA HO, VELKA_FIN.PARAMETROS PR,"
        " VELKA_FIN.TITULO_PAGAR TP WHERE HO.ID_OCORRENCIA_PAGAR = PR.OCORRENCIA_ADIANTAMENTO"
        " AND TP.SEQUENCIAL_TITULO_PAGAR = HO.SEQUENCIAL_TITULO_PAGAR AND PR.CODIGO_EMPRESA = TP.CODIGO_EMPRESA"
        " AND CASE WHEN HO.ID_OCORRENCIA_PAGAR = PR.OCORRENCIA_ADIANTAMENTO"
        "          THEN TO_DATE(REPLACE(HO.COMPLEMENTO, '.', NULL), 'DD/MM/YYYY') END > :base"
        " UNION SELECT TP.SEQUENCIAL_TITULO_PAGAR FROM VELKA_FIN.TITULO_PAGAR TP, VELKA_MAT.NOTA_ENTRADA NE"
        " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA AND NE.DATA_ENTRADA > :base",
        f.dataBase);

    const Rows main = runStatement(ReportStatement::Relatorio, f);
    std::map<int, int> rowsOf;
    for (const Row& row : main)
        ++rowsOf[row.value("CHAVE").toInt()];
    int linesChecked = 0;
    int totalsAfterBase = 0;
    for (const Row& row : main) {
        const int chave = row.value("CHAVE").toInt();
        if (rowsOf[chave] != 1)
            continue; // an advance listed with two values (see the README) shares its documents
        SCOPED_TRACE(chave);
        const Rows lines = runDetail(chave, f);
        Figures printed;
        for (const Row& line : lines) {
            EXPECT_LE(dateOf(line, "DATA_DOC"), f.dataBase);
            printed.compensado += num(line, "COMPENSADO");
            printed.resarcido += num(line, "RESARCIDO");
        }
        const bool named = invoiceEnteredLater.count(chave) > 0 || noKnownAccount.count(chave) > 0;
        if (!named) {
            EXPECT_NEAR(printed.compensado, num(row, "T_COMPENSADO"), 0.005);
            EXPECT_NEAR(printed.resarcido, num(row, "T_RESARCIDO"), 0.005);
            ++linesChecked;
        }
        if (lines.empty() || named)
            continue;
        const bool totalsDiffer = std::abs(num(lines.front(), "T_COMPENSADO") - printed.compensado) > 0.005
                                  || std::abs(num(lines.front(), "T_RESARCIDO") - printed.resarcido) > 0.005;
        EXPECT_TRUE(!totalsDiffer || laterDocument.count(chave) > 0) << "totals differ with no document after the base date";
        totalsAfterBase += totalsDiffer ? 1 : 0;
    }
    EXPECT_GT(linesChecked, 500);
    EXPECT_GT(totalsAfterBase, 10);
}

} // namespace

// The aging buckets of each supplier and company add up, to the cent, to that
// line's pending balance in the synthetic report, and a bucket holds only what
// the analytic rows' days outstanding put in it.
TEST_F(DemoReconciliation, AgingBucketsAddUpToTheSyntheticPendingBalance)
{
    for (const bool oneCompany : {false, true}) {
        SCOPED_TRACE(oneCompany ? "company 1" : "every company");
        auto f = year();
        f.pendentes = true;
        f.compensados = false;
        if (oneCompany)
            f.codigoEmpresa = 1;

        // Per supplier, the balances of its lines (one per company), in cents.
        std::map<int, std::vector<qint64>> synthetic;
        for (const Row& row : runStatement(ReportStatement::RelatorioSintetico, f))
            synthetic[row.value("CODIGO_FORNECEDOR").toInt()].push_back(std::llround(num(row, "SALDO") * 100));
        std::map<int, std::vector<qint64>> aging;
        double bucketTotals[5] = {};
        for (const Row& row : runStatement(ReportStatement::RelatorioAging, f)) {
            double sum = 0;
            for (int b = 0; b < 5; ++b) {
                const double v = num(row, QStringLiteral("FAIXA_%1").arg(b + 1).toLatin1().constData());
                sum += v;
                bucketTotals[b] += v;
            }
            EXPECT_EQ(std::llround(sum * 100), std::llround(num(row, "SALDO_ABERTO") * 100));
            aging[row.value("CODIGO_FORNECEDOR").toInt()].push_back(std::llround(num(row, "SALDO_ABERTO") * 100));
        }
        ASSERT_GT(aging.size(), 20u);
        for (auto* lines : {&synthetic, &aging})
            for (auto& [supplier, cents] : *lines)
                std::sort(cents.begin(), cents.end());
        EXPECT_EQ(aging, synthetic);

        // The analytic rows' open balances by their days outstanding, in the default buckets.
        double fromAnalytic[5] = {};
        for (const Row& row : runStatement(ReportStatement::Relatorio, f)) {
            const double days = num(row, "DIAS_EM_ABERTO");
            const int bucket = days <= 30 ? 0 : days <= 60 ? 1 : days <= 90 ? 2 : days <= 180 ? 3 : 4;
            fromAnalytic[bucket] += num(row, "SALDO_ABERTO");
        }
        int filled = 0;
        for (int b = 0; b < 5; ++b) {
            EXPECT_NEAR(bucketTotals[b], fromAnalytic[b], 0.005) << "bucket " << b;
            filled += bucketTotals[b] > 0 ? 1 : 0;
        }
        EXPECT_GE(filled, 3);
    }
}
