// The numeric and alphabetical orders, switched on the statement text just before
// each open, as the report window's before-open handlers do.
#include "tests/reports_sql/StatementTesting.h"

#include "platform/db/Engine.h"
#include "platform/db/Params.h"
#include "platform/db/TQuery.h"
#include "tests/support/StatementRun.h"

using namespace reports_sql;
using velka::reports::ReportOrder;
using velka::reports::ReportStatement;

namespace {

class ReportOrdering : public StatementRowsSuite {};

const ReportStatement reportStatements[] = {ReportStatement::Relatorio, ReportStatement::SubRelatorio,
                                            ReportStatement::RelatorioSintetico};

TEST(ReportOrderText, ExactlyOneSectionLiveAndSwitchingBackRestoresTheText)
{
    for (ReportStatement which : reportStatements) {
        SCOPED_TRACE(velka::reports::statementName(which).toStdString());
        const QString stored = velka::reports::statementLines(which).join(QLatin1Char('\n'));
        const QString numeric = velka::reports::applyReportOrder(stored, ReportOrder::Numerica);
        const QString alphabetical = velka::reports::applyReportOrder(numeric, ReportOrder::Alfabetica);

        EXPECT_TRUE(numeric.contains("/*ORDEM_NUMERICA(I)*/"));
        EXPECT_TRUE(numeric.contains("/*ORDEM_ALFABETICA(R)"));
        EXPECT_FALSE(numeric.contains("/*ORDEM_ALFABETICA(I)*/"));
        EXPECT_TRUE(alphabetical.contains("/*ORDEM_ALFABETICA(I)*/"));
        EXPECT_TRUE(alphabetical.contains("/*ORDEM_NUMERICA(R)"));
        EXPECT_FALSE(alphabetical.contains("/*ORDEM_NUMERICA(I)*/"));

        EXPECT_EQ(velka::reports::applyReportOrder(numeric, ReportOrder::Numerica), numeric);
        EXPECT_EQ(velka::reports::applyReportOrder(alphabetical, ReportOrder::Numerica), numeric);
        // Only the sort keys change: the parameters stay the same.
        EXPECT_EQ(velka::db::parseParamNames(alphabetical), velka::db::parseParamNames(stored));
    }
}

// The fixture's period in the given order.
velka::reports::ReportFilters ordered(ReportOrder order)
{
    auto filters = marchFilters();
    filters.ordem = order;
    return filters;
}

std::vector<int> keysInOrder(const Rows& rows, const char* name)
{
    std::vector<int> keys;
    for (const Row& row : rows)
        keys.push_back(row.value(QString::fromLatin1(name)).toInt());
    return keys;
}

// One query, parameters set once, opened three times with the order switched in
// between: each open follows the current choice.
TEST_F(ReportOrdering, MainStatementFollowsTheChoiceAtEachOpen)
{
    const std::vector<int> numeric{101, 102, 103, 104, 201, 111, 112, 121, 131, 132, 133,
                                   211, 141, 151, 152, 161, 163, 171, 192, 193, 173, 221};
    const std::vector<int> alphabetical{111, 112, 211, 141, 151, 152, 161, 163, 171, 192, 193,
                                        173, 101, 102, 103, 104, 201, 221, 121, 131, 132, 133};
    ReportOrder order = ReportOrder::Numerica;
    velka::db::TQuery query;
    advancetest::prepareStatement(query, ReportStatement::Relatorio, marchFilters());
    // The choice read at each open, as the window's handlers read its controls.
    query.BeforeOpen = [&order](velka::db::TQuery& sender) { velka::reports::applyReportOrder(sender, order); };

    for (ReportOrder next : {ReportOrder::Numerica, ReportOrder::Alfabetica, ReportOrder::Numerica}) {
        order = next;
        query.Close();
        query.Open();
        std::vector<int> keys;
        for (query.First(); !query.Eof(); query.Next())
            keys.push_back(static_cast<int>(query.FieldByName("CHAVE").AsInteger()));
        EXPECT_EQ(keys, next == ReportOrder::Numerica ? numeric : alphabetical);
    }
}

// The detail statement opens once per advance printed, switched to the order before
// every open: while the order stays, the switch finds its sections in place and the
// statement keeps its text, parameter list and compiled form; a new order rewrites
// and compiles it once.
TEST_F(ReportOrdering, ReopeningInTheSameOrderKeepsTheCompiledStatement)
{
    ReportOrder order = ReportOrder::Numerica;
    velka::db::TQuery detail;
    advancetest::prepareStatement(detail, ReportStatement::SubRelatorio, marchFilters());
    detail.BeforeOpen = [&order](velka::db::TQuery& sender) { velka::reports::applyReportOrder(sender, order); };
    auto& engine = velka::db::Engine::instance();

    auto openFor = [&detail](int chave) {
        detail.Close();
        detail.ParamByName(QStringLiteral("chave")).setAsFloat(chave);
        detail.Open();
        return detail.FieldByName(QStringLiteral("DOC")).AsString();
    };
    for (ReportOrder next : {ReportOrder::Numerica, ReportOrder::Alfabetica}) {
        SCOPED_TRACE(next == ReportOrder::Numerica ? "numeric" : "alphabetical");
        order = next;
        EXPECT_EQ(openFor(141), QStringLiteral("TIT - AD-141"));
        const QString first101 = openFor(101);
        EXPECT_FALSE(first101.isEmpty());
        const quint64 revision = detail.sqlRevision();
        const auto prepares = engine.statistics().prepares;
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(openFor(141), QStringLiteral("TIT - AD-141"));
            EXPECT_EQ(openFor(101), first101);
            EXPECT_EQ(detail.sqlRevision(), revision);
            EXPECT_TRUE(detail.Prepared());
        }
        EXPECT_EQ(engine.statistics().prepares, prepares);
    }
}

TEST_F(ReportOrdering, SyntheticStatementSortsBySupplierCodeOrName)
{
    const std::vector<int> byCode = keysInOrder(runStatement(ReportStatement::RelatorioSintetico, ordered(ReportOrder::Numerica)),
                                                "CODIGO_FORNECEDOR");
    EXPECT_EQ(byCode, (std::vector<int>{10, 10, 20, 30, 40, 50, 60}));
    const std::vector<int> byName = keysInOrder(
        runStatement(ReportStatement::RelatorioSintetico, ordered(ReportOrder::Alfabetica)), "CODIGO_FORNECEDOR");
    EXPECT_EQ(byName, (std::vector<int>{20, 40, 50, 10, 10, 60, 30}));
}

TEST_F(ReportOrdering, DetailStatementRunsInEitherOrder)
{
    for (ReportOrder order : {ReportOrder::Alfabetica, ReportOrder::Numerica}) {
        EXPECT_EQ(column(runDetail(141, ordered(order)), "DOC"),
                  (QVariantList{"TIT - AD-141", "NF - 9041", "OCR-ACERTO DO ADIANTAMENTO 141 COM"}));
    }
}

} // namespace
