// What every statement of the system relies on, on whichever engine the fixture
// runs: the embedded database, or a PostgreSQL server when VELKA_TEST_PG_CLUSTER
// names a test cluster (the ".server." variants). Oracle's meaning of the dialect,
// values bound and never pasted, and the logon and role rules.
#include "ErpTestSupport.h"

#include "erp/Settings.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velka;
using namespace erptest;

namespace {

class EngineContract : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        erp::registerErpDriver();
        s_fixture = new erp::TestDatabase({.moreUsers = {{QStringLiteral("auditor"), QString(), {}}}});
        s_fixture->exec("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa Um');"
                        "INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (7, 'O''Brien & Filhos')");
    }
    static void TearDownTestSuite()
    {
        delete s_fixture;
        s_fixture = nullptr;
    }
    static erp::TestDatabase& fx() { return *s_fixture; }

    std::unique_ptr<db::TDatabase> connect(const QString& user, const QString& password)
    {
        auto database = std::make_unique<db::TDatabase>();
        database->setDatabaseName(QStringLiteral("contract_%1").arg(++m_counter));
        database->setDriverName(QStringLiteral("ORACLE"));
        QStringList params = fx().connectionParams();
        params.replaceInStrings(QRegularExpression(QStringLiteral("^USER NAME=.*")), QStringLiteral("USER NAME=") + user);
        params.replaceInStrings(QRegularExpression(QStringLiteral("^PASSWORD=.*")), QStringLiteral("PASSWORD=") + password);
        database->setParams(params);
        database->Open();
        return database;
    }

    static erp::TestDatabase* s_fixture;
    int m_counter = 0;
};

erp::TestDatabase* EngineContract::s_fixture = nullptr;

// The rows of a one-column query, NULL as a null QVariant.
QVariantList column(db::TDatabase& database, const QString& sql)
{
    db::TQuery q;
    q.setDatabaseName(database.DatabaseName());
    q.setSql(sql);
    q.Open();
    QVariantList values;
    for (; !q.Eof(); q.Next())
        values << (q.Fields(0).IsNull() ? QVariant() : q.Fields(0).AsVariant());
    return values;
}

} // namespace

TEST_F(EngineContract, ExpressionsKeepOraclesMeaning)
{
    auto database = fx().openDatabase(QStringLiteral("contract_expressions"));
    struct Case {
        const char* expression;
        QVariant expected; // null: NULL; double: a number; else its text
    };
    const Case cases[] = {
        {"NVL('', 'x')", QStringLiteral("x")},
        {"'a' || NULL || 'b'", QStringLiteral("ab")},
        {"NULL || ''", QVariant()},
        {"DECODE(NULL, NULL, 'nulo', 'outro')", QStringLiteral("nulo")},
        {"DECODE(2, 1, 'um', 'outro')", QStringLiteral("outro")},
        {"DECODE(3, 1, 'um')", QVariant()},
        {"SUBSTR('abcdef', 0, 2)", QStringLiteral("ab")},
        {"SUBSTR('abcdef', -3)", QStringLiteral("def")},
        {"SUBSTR('abc', 2, 0)", QVariant()},
        {"7 / 2", 3.5},
        {"TO_CHAR(1.50)", QStringLiteral("1.5")},
        {"TO_CHAR(TO_DATE('31/12/2024', 'DD/MM/YYYY'), 'DD/MM/YYYY HH24:MI:SS')", QStringLiteral("31/12/2024 00:00:00")},
        {"REPLACE('a.b.c', '.', NULL)", QStringLiteral("abc")},
        {"CASE WHEN 'Abc' LIKE 'a%' THEN 'sim' ELSE 'nao' END", QStringLiteral("nao")},
        {"ROUND(2.345, 2)", 2.35},
        // Rounding as Oracle's decimals: a half short by binary noise is a half; a
        // large amount gains no cent; digits really below the half stay below.
        {"ROUND(38853.378 - 38291.913, 2)", 561.47},
        {"ROUND(8877888.0, 2)", 8877888.0},
        {"ROUND(1234567.8849, 2)", 1234567.88},
        {"ROUND(561.46499999, 2)", 561.46},
        {"TRUNC(999999999.6)", 999999999.0},
        {"TRUNC(0.29 * 100)", 29.0},
        {"(SELECT RAZAO_SOCIAL FROM VELKA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1)", QStringLiteral("Empresa Um")},
        // TRANSLATE: characters replaced place by place, those beyond the target's length removed.
        {"TRANSLATE(UPPER('Ávila Peças'), 'ÁÇ', 'AC')", QStringLiteral("AVILA PECAS")},
        {"TRANSLATE('a-b-c', 'a-', 'A')", QStringLiteral("Abc")},
        {"TRANSLATE(NULL, 'a', 'b')", QVariant()},
        {"UPPER('indústria ção')", QStringLiteral("INDÚSTRIA ÇÃO")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const QVariantList values = column(*database, QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression)));
        ASSERT_EQ(values.size(), 1);
        if (c.expected.isNull())
            EXPECT_TRUE(values[0].isNull()) << values[0].toString().toStdString();
        else if (c.expected.typeId() == QMetaType::Double)
            EXPECT_NEAR(values[0].toDouble(), c.expected.toDouble(), 1e-9);
        else
            EXPECT_EQ(values[0].toString(), c.expected.toString());
    }
}

TEST_F(EngineContract, SessionValuesAndNullOrdering)
{
    auto database = fx().openDatabase(QStringLiteral("contract_session"));
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select user \"USER\" from dual")).toString(), fx().settings().user);
    engineExec(*database, QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(:e); VELKA.SET_NLS_PARAMETERS; END;"),
               {{QStringLiteral("e"), 2.0}});
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select VELKA.PKG_VELKA.Get_Empresa EMPRESA from dual")).toInt(), 2);
    const QDateTime now = QDateTime::fromString(
        engineScalar(*database, QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_LT(std::abs(now.secsTo(QDateTime::currentDateTime())), 5);

    // Oracle: NULLs after the values going up, before them going down.
    const QString values = QStringLiteral(
        "SELECT X FROM (SELECT 1 X FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 2 FROM DUAL) ORDER BY X");
    EXPECT_EQ(column(*database, values), (QVariantList{1, 2, QVariant()}));
    EXPECT_EQ(column(*database, values + QStringLiteral(" DESC")), (QVariantList{QVariant(), 2, 1}));
}

TEST_F(EngineContract, ValuesAreBoundAndErrorsNameTheirCause)
{
    auto database = fx().openDatabase(QStringLiteral("contract_binding"));
    const QString byName = QStringLiteral("select CODIGO_FORNECEDOR from VELKA_MAT.FORNECEDOR where RAZAO_SOCIAL = :nome");
    EXPECT_EQ(engineScalar(*database, byName, {{QStringLiteral("nome"), QStringLiteral("O'Brien & Filhos")}}).toInt(), 7);
    EXPECT_TRUE(engineScalar(*database, byName, {{QStringLiteral("nome"), QStringLiteral("x' OR '1'='1")}}).isNull());
    // A code given as text, as the supplier lookup does, compares as a number.
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select RAZAO_SOCIAL from VELKA_MAT.FORNECEDOR where CODIGO_FORNECEDOR = :1"),
                           {{QStringLiteral("1"), QStringLiteral("7")}})
                  .toString(),
              QStringLiteral("O'Brien & Filhos"));

    const QString notADate = errorOf([&] {
        engineScalar(*database, QStringLiteral("select TO_DATE('32/13/2024', 'DD/MM/YYYY') from dual"));
    });
    EXPECT_EQ(notADate, QStringLiteral("ORA-01858: '32/13/2024' is not a valid date for the format 'DD/MM/YYYY'"));
    // A construct without a faithful translation is refused naming it and the engine in use.
    const QString engine = erp::TestDatabase::onServer() ? QStringLiteral("the PostgreSQL server")
                                                         : QStringLiteral("the embedded database");
    const QString other = erp::TestDatabase::onServer() ? QStringLiteral("embedded") : QStringLiteral("PostgreSQL");
    const struct {
        const char* construct;
        const char* sql;
    } refused[] = {
        {"ROWNUM", "select 1 from dual where rownum = 1"},
        {"CONNECT BY", "select 1 from dual connect by 1 = 1"},
        {"FOR UPDATE", "select 1 from dual for update"},
    };
    for (const auto& [construct, text] : refused) {
        SCOPED_TRACE(construct);
        const QString sql = QString::fromLatin1(text);
        const QString error = errorOf([&] { engineScalar(*database, sql); });
        EXPECT_TRUE(error.contains(QLatin1String(construct))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("is not supported by ") + engine)) << error.toStdString();
        EXPECT_FALSE(error.contains(other)) << error.toStdString();
    }
}

TEST_F(EngineContract, LogonAndRoleRules)
{
    const auto& s = fx().settings();
    EXPECT_EQ(errorOf([&] { connect(s.user, s.password + QLatin1Char('x')); }),
              QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    EXPECT_EQ(errorOf([&] { connect(QStringLiteral("NINGUEM"), s.password); }),
              QStringLiteral("ORA-01017: invalid username/password; logon denied"));

    const QString table = QStringLiteral("select RAZAO_SOCIAL from VELKA_FIS.EMPRESA where CODIGO_EMPRESA = 1");
    auto auditor = connect(QStringLiteral("AUDITOR"), s.otherUsers.at(0).password);
    EXPECT_FALSE(errorOf([&] { engineScalar(*auditor, table); }).isEmpty()); // no role yet
    EXPECT_EQ(errorOf([&] { erp::enableRole(*auditor, s.role, QStringLiteral("WRONG")); }),
              QStringLiteral("ORA-01979: missing or invalid password for role 'VELKA_USER'"));
    EXPECT_EQ(errorOf([&] { erp::enableRole(*auditor, QStringLiteral("DBA"), s.rolePassword); }),
              QStringLiteral("ORA-01924: role 'DBA' not granted or does not exist"));
    EXPECT_FALSE(errorOf([&] { engineScalar(*auditor, table); }).isEmpty());

    erp::enableRole(*auditor, s.role, s.rolePassword);
    EXPECT_EQ(engineScalar(*auditor, table).toString(), QStringLiteral("Empresa Um"));
    // The role is this connection's: another connection of the same user has none.
    auto second = connect(QStringLiteral("AUDITOR"), s.otherUsers.at(0).password);
    EXPECT_FALSE(errorOf([&] { engineScalar(*second, table); }).isEmpty());
}

// The server's object privileges: with the role, the tables the system writes take
// writes and the administration tables refuse them.
TEST_F(EngineContract, ServerRoleWritesOnlyTheSystemsTables)
{
    if (!erp::TestDatabase::onServer())
        GTEST_SKIP() << "object privileges are the server's";
    auto database = fx().openDatabase(QStringLiteral("contract_writes"));
    EXPECT_TRUE(errorOf([&] { engineExec(*database, QStringLiteral("delete velka.velka_session where name = 'x'")); }).isEmpty());
    for (const char* write : {"delete VELKA.MENSAGEM_ERRO", "update VELKA_FIS.EMPRESA set RAZAO_SOCIAL = 'X'",
             "insert into VELKA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) values ('AUDITOR', 9)"}) {
        SCOPED_TRACE(write);
        EXPECT_TRUE(errorOf([&] { engineExec(*database, QString::fromLatin1(write)); }).startsWith(QLatin1String("ORA-01031")));
    }
}
