// What every statement of the system relies on, on whichever engine the fixture
// runs: the embedded database, or a PostgreSQL server when VELKA_TEST_PG_CLUSTER
// names a test cluster (the ".server." variants). Oracle's meaning of the dialect,
// values bound and never pasted, and the logon and role rules.
#include "ErpTestSupport.h"

#include "erp/AccessRules.h"
#include "erp/Schema.h"
#include "erp/Settings.h"
#include "erp/Sqlite.h"
#include "platform/db/ServerConnection.h"
#include "platform/db/StatementLimits.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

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
                        "INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (7, 'O''Brien & Filhos');"
                        // A title issued at the end of a leap February, paid 9 days and 6 hours later.
                        "INSERT INTO VELKA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, DATA_EMISSAO, DATA_BAIXA, VALOR) "
                        "VALUES (900, '2024-02-28 00:00:00', '2024-03-08 06:00:00', 0)");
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

// A value as text; a date (the engine types date-like text as one) as 'YYYY-MM-DD HH24:MI:SS'.
std::string textOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    return v.toString().toStdString();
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

// Oracle's date arithmetic, on every engine: a date plus or minus a number of days
// (a fraction is the time of day), a date minus a date (days with their fraction),
// and the errors Oracle raises. The expected values follow Oracle's documented rules.
TEST_F(EngineContract, DateArithmeticHasOraclesMeaning)
{
    auto database = fx().openDatabase(QStringLiteral("contract_dates"));
    struct Case {
        const char* expression;
        QVariant expected; // null: NULL; double: a number of days; text: the date 'YYYY-MM-DD HH24:MI:SS' or an error's start
    };
    const QString d = QStringLiteral("2025-01-02 00:00:00");
    const Case cases[] = {
        {"DATE '2025-01-01' + 1", d},
        {"1 + DATE '2025-01-01'", d},
        {"TO_DATE('31/01/2025', 'DD/MM/YYYY') + 30", QStringLiteral("2025-03-02 00:00:00")},
        {"DATE '2025-01-01' + 0.5", QStringLiteral("2025-01-01 12:00:00")},
        {"DATE '2025-01-01' + 1/24", QStringLiteral("2025-01-01 01:00:00")},
        {"DATE '2025-01-01' + 1 + 1", QStringLiteral("2025-01-03 00:00:00")},
        {"DATE '2025-01-01' - 1", QStringLiteral("2024-12-31 00:00:00")},
        {"DATE '2025-01-01' - 1/86400", QStringLiteral("2024-12-31 23:59:59")},
        {"DATE '2024-02-28' + 1", QStringLiteral("2024-02-29 00:00:00")},
        {"DATE '2023-02-28' + 1", QStringLiteral("2023-03-01 00:00:00")},
        {"DATE '2024-12-31' + 1", QStringLiteral("2025-01-01 00:00:00")},
        {"ADD_MONTHS(DATE '2025-01-31', 1)", QStringLiteral("2025-02-28 00:00:00")},
        {"ADD_MONTHS(DATE '2024-02-29', 12) + 1", QStringLiteral("2025-03-01 00:00:00")},
        {"LAST_DAY(DATE '2024-02-10') + 1", QStringLiteral("2024-03-01 00:00:00")},
        {"TRUNC(TO_DATE('15/03/2025 10:30', 'DD/MM/YYYY HH24:MI')) + 1", QStringLiteral("2025-03-16 00:00:00")},
        {"TRUNC(DATE '2025-03-15', 'MM') + 1", QStringLiteral("2025-03-02 00:00:00")},
        {"TRUNC(DATA_BAIXA, 'YYYY') - 1", QStringLiteral("2023-12-31 00:00:00")},
        {"ROUND(TO_DATE('15/03/2025 12:00', 'DD/MM/YYYY HH24:MI')) - 1", QStringLiteral("2025-03-15 00:00:00")},
        {"(DATE '2025-01-01' + 2) - 1", d},
        {"TO_DATE('10/01/2025', 'DD/MM/YYYY') - TO_DATE('01/01/2025', 'DD/MM/YYYY')", 9.0},
        {"DATE '2024-03-01' - DATE '2024-02-01'", 29.0},
        {"DATE '2025-03-01' - DATE '2025-02-01'", 28.0},
        {"DATE '2025-01-01' - DATE '2025-01-10'", -9.0},
        {"TO_DATE('01/01/2025 18:00', 'DD/MM/YYYY HH24:MI') - DATE '2025-01-01'", 0.75},
        {"DATE '2026-01-01' - DATE '2025-12-31'", 1.0},
        {"(DATE '2025-01-10' - DATE '2025-01-01') * 24", 216.0},
        {"SYSDATE + 30 - SYSDATE", 30.0},
        {"DATA_BAIXA - DATA_EMISSAO", 9.25},
        {"DATA_EMISSAO + 1", QStringLiteral("2024-02-29 00:00:00")},
        {"TRUNC(DATA_BAIXA) - 7", QStringLiteral("2024-03-01 00:00:00")},
        {"DATE '2025-01-01' + NULL", QVariant()},
        {"NULL + DATE '2025-01-01'", QVariant()},
        {"DATA_VENCIMENTO - DATA_EMISSAO", QVariant()},
        {"CASE WHEN DATE '2025-01-01' + 1 > DATE '2025-01-01' THEN 'depois' END", QStringLiteral("depois")},
        // Oracle's errors.
        {"DATE '2025-01-01' + DATE '2025-01-01'", QStringLiteral("ORA-00975")},
        {"DATE '2025-01-01' * 2", QStringLiteral("ORA-00932")},
        {"DATE '9999-12-31' + 1", QStringLiteral("ORA-01841")},
        {"ADD_MONTHS(SYSDATE, 9223372036854775807)", QStringLiteral("ORA-01841")},
        {"ADD_MONTHS(DATE '9999-12-01', 1)", QStringLiteral("ORA-01841")},
        {"1 / 0", QStringLiteral("ORA-01476")},
        {"1 / (DATE '2025-01-01' - DATE '2025-01-01')", QStringLiteral("ORA-01476")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const QString expression = QString::fromLatin1(c.expression);
        const bool isDate = c.expected.typeId() == QMetaType::QString && !c.expected.toString().startsWith(QLatin1String("ORA-"))
            && c.expected.toString().size() == 19;
        const QString select = isDate ? QStringLiteral("TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(expression) : expression;
        const QString sql = QStringLiteral("SELECT %1 FROM VELKA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 900").arg(select);
        if (c.expected.typeId() == QMetaType::QString && c.expected.toString().startsWith(QLatin1String("ORA-"))) {
            const QString error = errorOf([&] { column(*database, sql); });
            EXPECT_TRUE(error.startsWith(c.expected.toString())) << error.toStdString();
            continue;
        }
        QVariantList values;
        const QString error = errorOf([&] { values = column(*database, sql); });
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(values.size(), 1);
        if (c.expected.isNull())
            EXPECT_TRUE(values[0].isNull()) << textOf(values[0]);
        else if (c.expected.typeId() == QMetaType::Double)
            EXPECT_NEAR(values[0].toDouble(), c.expected.toDouble(), 1e-9);
        else
            EXPECT_EQ(textOf(values[0]), c.expected.toString().toStdString());
    }
    // The connection goes on after an error.
    EXPECT_EQ(column(*database, QStringLiteral("SELECT 1 FROM DUAL")), (QVariantList{1}));
}

// Bound values meet dates as Oracle's bound variables do: a date parameter against a
// date, a number parameter as days.
TEST_F(EngineContract, DateArithmeticWithBoundValues)
{
    auto database = fx().openDatabase(QStringLiteral("contract_date_binds"));
    const QString sql = QStringLiteral(
        "SELECT :BASE - DATA_EMISSAO, TO_CHAR(DATA_EMISSAO + :DIAS, 'YYYY-MM-DD HH24:MI:SS'), "
        "TO_CHAR(DATE '2025-01-01' - :DIAS, 'YYYY-MM-DD HH24:MI:SS') "
        "FROM VELKA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 900");
    db::TQuery q;
    q.setDatabaseName(database->DatabaseName());
    q.setSql(sql);
    q.ParamByName(QStringLiteral("BASE")).setValue(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    q.ParamByName(QStringLiteral("DIAS")).setValue(2.5);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_NEAR(q.Fields(0).AsFloat(), 32.5, 1e-9);
    EXPECT_EQ(textOf(q.Fields(1).AsVariant()), "2024-03-01 12:00:00");
    EXPECT_EQ(textOf(q.Fields(2).AsVariant()), "2024-12-29 12:00:00");
}

// TO_DATE reads a text as strictly as Oracle, with Oracle's errors, on every engine;
// on the server whatever the session's time zone (a time that a change to summer
// time skips in one zone is still that time).
TEST_F(EngineContract, DateConversionIsStrictOnEveryEngine)
{
    auto database = fx().openDatabase(QStringLiteral("contract_to_date"));
    struct Case {
        const char* text;
        const char* mask; // nullptr: none
        const char* expected; // 'YYYY-MM-DD HH24:MI:SS', or the start of the error
    };
    const Case cases[] = {
        {"20/08/2026", "DD/MM/YYYY", "2026-08-20 00:00:00"},
        {" 20/08/2026 ", "DD/MM/YYYY", "2026-08-20 00:00:00"},
        {"20.08.2026", "DD/MM/YYYY", "2026-08-20 00:00:00"},
        {"20/08/2026 10:30:15", "DD/MM/YYYY HH24:MI:SS", "2026-08-20 10:30:15"},
        {"04/11/2018 00:30", "DD/MM/YYYY HH24:MI", "2018-11-04 00:30:00"},
        {"29/02/2024", "DD/MM/YYYY", "2024-02-29 00:00:00"},
        {"20-AUG-2026", "DD-MON-YYYY", "2026-08-20 00:00:00"},
        {"2026-08-20", nullptr, "2026-08-20 00:00:00"},
        {"2026-08-20T10:00:00", nullptr, "2026-08-20 10:00:00"},
        {"20/08/2026", nullptr, "2026-08-20 00:00:00"},
        {"20/08/2026 10:00", "DD/MM/YYYY", "ORA-01830"},
        {"20/08/2026x", "DD/MM/YYYY", "ORA-01830"},
        {"32/01/2026", "DD/MM/YYYY", "ORA-01847"},
        {"00/01/2026", "DD/MM/YYYY", "ORA-01847"},
        {"31/04/2026", "DD/MM/YYYY", "ORA-01839"},
        {"29/02/2025", "DD/MM/YYYY", "ORA-01839"},
        {"15/13/2026", "DD/MM/YYYY", "ORA-01843"},
        {"15/00/2026", "DD/MM/YYYY", "ORA-01843"},
        {"20-XYZ-2026", "DD-MON-YYYY", "ORA-01843"},
        {"20/08/2026 24:00", "DD/MM/YYYY HH24:MI", "ORA-01850"},
        {"20/08/2026 10:60", "DD/MM/YYYY HH24:MI", "ORA-01851"},
        {"xx/08/2026", "DD/MM/YYYY", "ORA-01858"},
    };
    const QStringList zones = erp::TestDatabase::onServer()
        ? QStringList{QStringLiteral("America/Sao_Paulo"), QStringLiteral("Pacific/Kiritimati")}
        : QStringList{QString()};
    for (const QString& zone : zones) {
        SCOPED_TRACE(zone.toStdString());
        if (!zone.isEmpty())
            engineExec(*database, QStringLiteral("SET TIME ZONE '%1'").arg(zone));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const QString call = c.mask ? QStringLiteral("TO_DATE(:t, '%1')").arg(QLatin1String(c.mask)) : QStringLiteral("TO_DATE(:t)");
            const QString sql = QStringLiteral("SELECT TO_CHAR(%1, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL").arg(call);
            QVariant value;
            const QString error = errorOf([&] { value = engineScalar(*database, sql, {{QStringLiteral("t"), QString::fromLatin1(c.text)}}); });
            const QString expected = QString::fromLatin1(c.expected);
            if (expected.startsWith(QLatin1String("ORA-")))
                EXPECT_TRUE(error.startsWith(expected)) << error.toStdString();
            else
                EXPECT_EQ(error.isEmpty() ? textOf(value) : error.toStdString(), expected.toStdString());
        }
        // The whole message, the same on every engine.
        EXPECT_EQ(errorOf([&] { engineScalar(*database, QStringLiteral("SELECT TO_DATE('20/08/2026 10:00', 'DD/MM/YYYY') FROM DUAL")); }),
                  QStringLiteral("ORA-01830: date format picture ends before converting entire input string "
                                 "('20/08/2026 10:00' as 'DD/MM/YYYY')"));
    }
}

// The limits of one statement end it with an error that names the limit, and the
// connection runs the next statement.
TEST_F(EngineContract, StatementLimitsEndTheStatementNotTheConnection)
{
    auto database = fx().openDatabase(QStringLiteral("contract_limits"));
    const auto scalar = [&](const char* sql) { return engineScalar(*database, QString::fromLatin1(sql)); };
    const auto errorStart = [&](const QString& sql) { return errorOf([&] { engineScalar(*database, sql); }).left(9); };
    const QString next = QStringLiteral("SELECT 1 FROM DUAL");

    // Text results hold at most a VARCHAR2's 4,000 bytes.
    EXPECT_EQ(scalar("SELECT LENGTH(RPAD('x', 2000000000, 'y')) FROM DUAL").toInt(), 4000);
    EXPECT_EQ(scalar("SELECT LENGTH(LPAD('x', 9223372036854775807)) FROM DUAL").toInt(), 4000);
    EXPECT_EQ(scalar("SELECT LENGTH(RPAD('x', 3999) || 'y') FROM DUAL").toInt(), 4000);
    EXPECT_EQ(errorStart(QStringLiteral("SELECT RPAD('x', 3000) || RPAD('y', 3000) FROM DUAL")), QStringLiteral("ORA-01489"));
    EXPECT_EQ(errorStart(QStringLiteral("SELECT REPLACE(RPAD('a', 4000, 'a'), 'a', 'bb') FROM DUAL")), QStringLiteral("ORA-01489"));
    if (!erp::TestDatabase::onServer()) {
        const QVariantMap big{{QStringLiteral("t"), QString(5000, QLatin1Char('a'))}};
        EXPECT_TRUE(errorOf([&] { engineScalar(*database, QStringLiteral("SELECT UPPER(:t) FROM DUAL"), big); })
                        .startsWith(QLatin1String("ORA-01489")));
    }
    EXPECT_EQ(engineScalar(*database, next).toInt(), 1);

    // A statement text past the limit is refused before it is read.
    const QString huge = QStringLiteral("SELECT 1 FROM DUAL WHERE 'a' = '%1'").arg(QString(1 << 21, QLatin1Char('a')));
    EXPECT_TRUE(errorOf([&] { engineScalar(*database, huge); }).startsWith(QLatin1String("Statement text too long")));
    EXPECT_EQ(engineScalar(*database, next).toInt(), 1);

    // Ten rows, and products of them: as many rows as a test needs, on every engine.
    const QString digits = QStringLiteral("(SELECT 0 D FROM DUAL UNION ALL SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL "
                                          "UNION ALL SELECT 3 FROM DUAL UNION ALL SELECT 4 FROM DUAL UNION ALL SELECT 5 FROM DUAL "
                                          "UNION ALL SELECT 6 FROM DUAL UNION ALL SELECT 7 FROM DUAL UNION ALL SELECT 8 FROM DUAL "
                                          "UNION ALL SELECT 9 FROM DUAL)");
    const auto product = [&](int factors) {
        QStringList from;
        for (int i = 0; i < factors; ++i)
            from << digits + QStringLiteral(" D%1").arg(i);
        return from.join(QStringLiteral(", "));
    };

    // The rows of one statement stay under the connection's memory ceiling.
    const QString rows = QStringLiteral("SELECT D0.D, RPAD('x', 100) FROM %1").arg(product(4));
    db::setRowMemoryCeiling(*database, 1 << 20);
    EXPECT_EQ(errorOf([&] { column(*database, rows); }).left(9), QStringLiteral("ORA-04030"));
    EXPECT_EQ(engineScalar(*database, next).toInt(), 1);

    // A statement that runs past the connection's time limit stops; none by default.
    db::setStatementTimeLimit(*database, 300);
    const QString endless = QStringLiteral("SELECT COUNT(*) FROM %1").arg(product(10)); // 10^10 rows
    EXPECT_EQ(errorOf([&] { engineScalar(*database, endless); }),
              QStringLiteral("ORA-01013: user requested cancel of current operation (the statement ran past its time limit)"));
    EXPECT_EQ(engineScalar(*database, next).toInt(), 1);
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
    EXPECT_EQ(notADate,
              QStringLiteral("ORA-01847: day of month must be between 1 and last day of month ('32/13/2024' as 'DD/MM/YYYY')"));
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

// The role's privileges on every table and view of the ERP schemas, statement kind by
// statement kind, with the role and without it: on either engine they are those of
// privileges.sql (the embedded authorizer reads the file, the server's grants are made
// from it), so both engines answer alike.
TEST_F(EngineContract, TablePrivilegesAreThoseOfThePrivilegesFile)
{
    struct Object {
        QString schema;
        QString name;
        QString column; // the first; empty for a view
    };
    std::vector<Object> objects;
    {
        const erp::sql::Connection c = fx().adminConnection();
        for (const QString& schema : erp::schemaNames()) {
            const QByteArray s = schema.toLatin1();
            const auto q = erp::sql::prepare(c.get(),
                "SELECT upper(m.name), m.type, (SELECT upper(p.name) FROM " + s + ".pragma_table_info(m.name) p"
                " WHERE m.type = 'table' ORDER BY p.cid LIMIT 1) FROM " + s + ".sqlite_master m"
                " WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite%' ORDER BY 1");
            erp::sql::Use use(q.get());
            while (use.step())
                objects.push_back({schema, use.text(0), use.text(1) == QLatin1String("table") ? use.text(2) : QString()});
        }
    }
    ASSERT_GE(objects.size(), 20u);
    const erp::ObjectPrivileges& file = erp::ObjectPrivileges::role();
    auto withRole = fx().openDatabase(QStringLiteral("contract_privileges_role"));
    auto withoutRole = fx().openDatabase(QStringLiteral("contract_privileges_none"), false);
    int allowed = 0;
    for (const bool roleEnabled : {true, false}) {
        db::TDatabase& database = roleEnabled ? *withRole : *withoutRole;
        for (const Object& o : objects) {
            const QString object = o.schema + QLatin1Char('.') + o.name;
            // Statements that change no row: only the privilege decides.
            const QString column = o.column.isEmpty() ? QStringLiteral("CODIGO_EMPRESA") : o.column;
            const struct {
                const char* privilege;
                QString sql;
            } kinds[] = {
                {"SELECT", QStringLiteral("select count(*) from %1").arg(object)},
                {"INSERT", QStringLiteral("insert into %1 (%2) select null from dual where 1 = 0").arg(object, column)},
                {"UPDATE", QStringLiteral("update %1 set %2 = null where 1 = 0").arg(object, column)},
                {"DELETE", QStringLiteral("delete from %1 where 1 = 0").arg(object)},
            };
            for (const auto& kind : kinds) {
                SCOPED_TRACE((roleEnabled ? "role: " : "no role: ") + kind.sql.toStdString());
                const QString error = errorOf([&] { engineExec(database, kind.sql); });
                if (file.granted(o.schema, o.name, kind.privilege, roleEnabled)) {
                    EXPECT_EQ(error.toStdString(), "");
                    ++allowed;
                } else {
                    // The embedded database changes no view at all, whatever the privileges.
                    const bool viewUnchangeable = o.column.isEmpty() && error.contains(QLatin1String("is a view"));
                    EXPECT_TRUE(error.startsWith(QLatin1String("ORA-01031")) || viewUnchangeable) << error.toStdString();
                }
            }
        }
    }
    EXPECT_GT(allowed, 20);
}

namespace {

// A libpq connection of the test's own, for what the engine does not do: steps
// of a logon one by one, and another user's session beside it.
class PgSession {
public:
    explicit PgSession(const QByteArray& conninfo) : m_conn(PQconnectdb(conninfo.constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            ADD_FAILURE() << PQerrorMessage(m_conn);
    }
    ~PgSession() { PQfinish(m_conn); }
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    // Runs sql with up to two text parameters; the server's message, or empty.
    QString run(const char* sql, int count = 0, const QByteArray& a = {}, const QByteArray& b = {})
    {
        const char* values[2] = {a.constData(), b.constData()};
        PGresult* r = PQexecParams(m_conn, sql, count, nullptr, values, nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        QString error;
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0)
            m_value = QString::fromUtf8(PQgetvalue(r, 0, 0));
        else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQclear(r);
        return error;
    }
    QString scalar(const char* sql)
    {
        m_value.clear();
        const QString error = run(sql);
        return error.isEmpty() ? m_value : error;
    }
    int pid() const { return PQbackendPID(m_conn); }

private:
    PGconn* m_conn;
    QString m_value;
};

} // namespace

// A logon interrupted after any of its steps (the program killed, or its server
// session ended) leaves the user no membership of the role: later sessions of that
// user cannot take it without its password, nor can one beside the logon meanwhile.
TEST_F(EngineContract, InterruptedServerLogonLeavesNoMembership)
{
    if (!erp::TestDatabase::onServer())
        GTEST_SKIP() << "the server's role";
    const auto& s = fx().settings();
    const QByteArray user = erp::paramValue(fx().connectionParams(), QStringLiteral("SERVER NAME")).toUtf8()
        + " user=auditor password=" + s.otherUsers.at(0).password.toUtf8();
    PgSession admin(fx().adminAddress().toUtf8());
    const char* membership = "SELECT count(*) FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.member"
                             " WHERE r.rolname = 'auditor'";
    const QByteArray role = s.role.toUtf8();
    const QByteArray password = s.rolePassword.toUtf8();
    const auto& steps = db::serverRoleSteps();
    for (size_t done = 1; done <= steps.size(); ++done) {
        for (const bool serverEnds : {false, true}) {
            SCOPED_TRACE(testing::Message() << "after " << steps[done - 1].sql << (serverEnds ? ", session ended" : ", client gone"));
            {
                PgSession logon(user);
                for (size_t i = 0; i < done; ++i)
                    ASSERT_EQ(logon.run(steps[i].sql, steps[i].params, role, password).toStdString(), "");
                if (done == steps.size()) {
                    EXPECT_EQ(logon.scalar("SELECT current_user"), QStringLiteral("velka_user"));
                }
                PgSession beside(user);
                EXPECT_FALSE(beside.run("SET ROLE velka_user").isEmpty());
                if (serverEnds) {
                    EXPECT_EQ(admin.run("SELECT pg_terminate_backend($1::int)", 1, QByteArray::number(logon.pid())), "");
                }
            }
            EXPECT_EQ(admin.scalar(membership), QStringLiteral("0"));
            PgSession later(user);
            EXPECT_FALSE(later.run("SET ROLE velka_user").isEmpty());
        }
    }
    // The grant function called by itself, outside a transaction, commits nothing either.
    PgSession direct(user);
    EXPECT_EQ(direct.run("SELECT velka_sql.set_role_identified($1, $2)", 2, role, password), "");
    EXPECT_EQ(admin.scalar(membership), QStringLiteral("0"));
    EXPECT_FALSE(direct.run("SET ROLE velka_user").isEmpty());
}

// Nothing another user holds delays a logon: neither the lock an earlier form of the
// logon took, nor another user's logon left open half-way.
TEST_F(EngineContract, OtherSessionsDoNotHoldUpAServerLogon)
{
    if (!erp::TestDatabase::onServer())
        GTEST_SKIP() << "the server's role";
    const auto& s = fx().settings();
    const QByteArray server = erp::paramValue(fx().connectionParams(), QStringLiteral("SERVER NAME")).toUtf8();
    PgSession holder(server + " user=" + s.user.toLower().toUtf8() + " password=" + s.password.toUtf8());
    for (const char* key : {"velka_role:auditor", "velka_role:AUDITOR"})
        ASSERT_EQ(holder.run("SELECT pg_advisory_lock(hashtext($1))", 1, key), "");
    ASSERT_EQ(holder.run("BEGIN"), "");
    ASSERT_EQ(holder.run("SELECT velka_sql.set_role_identified($1, $2)", 2, s.role.toUtf8(), s.rolePassword.toUtf8()), "");

    // A logon that waited for a lock would fail here instead of hanging the test.
    qputenv("PGOPTIONS", "-c lock_timeout=5000");
    auto auditor = connect(QStringLiteral("AUDITOR"), s.otherUsers.at(0).password);
    qunsetenv("PGOPTIONS");
    EXPECT_EQ(errorOf([&] { erp::enableRole(*auditor, s.role, s.rolePassword); }).toStdString(), "");
    EXPECT_EQ(engineScalar(*auditor, QStringLiteral("select count(*) from VELKA_FIS.EMPRESA")).toInt(), 1);
    EXPECT_EQ(holder.run("ROLLBACK"), "");
}
