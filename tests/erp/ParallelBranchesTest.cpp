// A statement whose UNION ALL branches run side by side on the connection and its
// siblings (TQuery::setParallelBranches) against the same statement run whole:
// the same rows in the same order, the same errors, the session's settings and
// uncommitted changes, and a stop that stops every branch.
#include "ErpTestSupport.h"

#include "erp/SessionCalls.h"
#include "platform/db/Engine.h"
#include "platform/db/StatementProgress.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <thread>

using namespace velka;
using namespace erptest;

namespace {

const char fixture[] = R"(
WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 3000)
INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC)
SELECT I, 'Fornecedor ' || I || ' Ação', CASE WHEN I % 5 = 0 THEN NULL ELSE printf('%014d', I) END FROM N;
INSERT INTO VELKA_FIN.COTACAO_INDICE VALUES (2, '2026-01-02 00:00:00', 5.0), (2, '2026-01-05 00:00:00', 5.1),
                                            (3, '2026-03-01 00:00:00', 6.0);
INSERT INTO VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, CHAVE, DESCRICAO_ERRO)
VALUES (1, 1, 'primeira'), (1, 2, 'segunda');
)";

// Branches of different lengths and kinds: a big one with a routine, a parameter
// and SYSDATE, a small one, one with USER and the session's company, one over a
// table the tests change inside a transaction, and one with a long text.
const char branches[] = R"(
SELECT 'F' TIPO, F.CODIGO_FORNECEDOR CODIGO, F.RAZAO_SOCIAL NOME, F.CGC DOCUMENTO,
       F.CODIGO_FORNECEDOR / 7 VALOR, NVL(VELKA_FIN.VALOR_INDICE(2, :DIA), -1) INDICE, SYSDATE MOMENTO
  FROM VELKA_MAT.FORNECEDOR F
 WHERE F.CODIGO_FORNECEDOR > :MINIMO
UNION ALL
SELECT 'C', C.CODIGO_INDICE, NULL, NULL, C.VALOR, 0, SYSDATE FROM VELKA_FIN.COTACAO_INDICE C
UNION ALL
SELECT 'U', VELKA.PKG_VELKA.GET_EMPRESA, USER, :TEXTO, 0.1 + 0.2, 0, SYSDATE FROM DUAL
UNION ALL
SELECT 'I', I.CHAVE, I.DESCRICAO_ERRO, NULL, I.CODIGO_EMPRESA, 0, SYSDATE FROM VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO I
UNION ALL
SELECT 'L', 0, RPAD('a', 40000, 'b'), RPAD('c', 100, 'd'), 0, 0, SYSDATE FROM DUAL
)";

// The branches as a plain subquery (their rows in the order of the text) and
// under a window sum and a sort, as the report statements use them.
const QString plainStatement = QStringLiteral("SELECT T.* FROM (%1) T").arg(QLatin1String(branches));
const QString reportLikeStatement =
    QStringLiteral("SELECT T.TIPO, T.CODIGO, T.NOME, SUM(T.VALOR) OVER (PARTITION BY MOD(T.CODIGO, 10)) TOTAL\n"
                   "  FROM (%1) T\n ORDER BY T.NOME, T.CODIGO")
        .arg(QLatin1String(branches));

struct Result {
    QStringList columns;
    std::vector<QVariantList> rows;
};

class ParallelBranches : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.exec(QString::fromLatin1(fixture));
        database = fx.openDatabase(QStringLiteral("parallel_test"));
        // Each run starts the clock again, and every reading of it is a second later: a
        // run that read it more than once would show two times of day.
        db::Engine::instance().setClock(
            [this] { return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)).addSecs(clockReads++); });
    }
    void TearDown() override { db::Engine::instance().resetClock(); }

    void prepare(db::TQuery& query, const QString& sql, bool parallel, int minimo = 0,
                 const QVariant& dia = QStringLiteral("2026-01-04"))
    {
        query.setDatabaseName(QStringLiteral("parallel_test"));
        query.setSql(sql);
        query.setParallelBranches(parallel);
        query.ParamByName(QStringLiteral("MINIMO")).setValue(minimo);
        query.ParamByName(QStringLiteral("DIA")).setValue(dia);
        query.ParamByName(QStringLiteral("TEXTO")).setValue(QStringLiteral("ação"));
    }

    Result run(const QString& sql, bool parallel, int minimo = 0)
    {
        clockReads = 0;
        db::TQuery query;
        prepare(query, sql, parallel, minimo);
        query.Open();
        Result r;
        r.columns = query.fieldNames();
        while (query.fetchMore(1000) > 0) {
        }
        for (int row = 0; row < query.fetchedRowCount(); ++row) {
            QVariantList values;
            for (int c = 0; c < r.columns.size(); ++c)
                values << query.value(row, c);
            r.rows.push_back(values);
        }
        return r;
    }

    // Whole and side by side alike, value for value (types included).
    void expectSame(const QString& sql, int minimo = 0)
    {
        const Result whole = run(sql, false, minimo);
        const Result split = run(sql, true, minimo);
        ASSERT_EQ(split.columns, whole.columns);
        ASSERT_EQ(split.rows.size(), whole.rows.size());
        for (size_t i = 0; i < whole.rows.size(); ++i) {
            for (int c = 0; c < whole.columns.size(); ++c) {
                const QVariant& a = whole.rows[i][c];
                const QVariant& b = split.rows[i][c];
                ASSERT_TRUE(a.typeId() == b.typeId() && a == b)
                    << "row " << i << " column " << whole.columns[c].toStdString() << ": "
                    << a.toString().toStdString() << " whole, " << b.toString().toStdString() << " side by side";
            }
        }
    }

    static bool machineHasSiblings() { return std::thread::hardware_concurrency() > 1; }

    static erp::TestDatabaseOptions twoCompanies()
    {
        erp::TestDatabaseOptions options;
        options.companies = {1, 2};
        return options;
    }

    erp::TestDatabase fx{twoCompanies()};
    int clockReads = 0;
    std::unique_ptr<db::TDatabase> database;
};

TEST_F(ParallelBranches, SameRowsInTheSameOrderAsTheStatementRunWhole)
{
    const quint64 before = db::Engine::instance().counters().siblingBranches;
    expectSame(plainStatement);
    expectSame(reportLikeStatement);
    expectSame(plainStatement, 2990); // a short first branch
    expectSame(plainStatement, 5000); // an empty one
    if (machineHasSiblings()) {
        EXPECT_GT(db::Engine::instance().counters().siblingBranches, before) << "no branch ran on a sibling";
    }

    // The branches' rows, whichever connection ran them: one SYSDATE for the whole
    // execution, the session's user, the parameters.
    const Result r = run(plainStatement, true);
    ASSERT_EQ(r.rows.size(), size_t(3000 + 3 + 1 + 2 + 1));
    const int tipo = int(r.columns.indexOf(QStringLiteral("TIPO")));
    const int nome = int(r.columns.indexOf(QStringLiteral("NOME")));
    const int momento = int(r.columns.indexOf(QStringLiteral("MOMENTO")));
    for (const QVariantList& row : r.rows)
        EXPECT_EQ(row[momento], r.rows.front()[momento]);
    EXPECT_EQ(r.rows[0][tipo].toString(), QStringLiteral("F"));
    EXPECT_EQ(r.rows[3003][nome].toString(), fx.settings().user.toUpper());
}

TEST_F(ParallelBranches, StatementsThatCannotBeSplitRunWhole)
{
    // A branch naming the statement's own WITH, a compound with its own ORDER BY or
    // a plain UNION, UNION ALL only inside a literal: all give their usual rows.
    const QStringList cases = {
        QStringLiteral("WITH X AS (SELECT 1 A FROM DUAL) SELECT * FROM (SELECT A FROM X UNION ALL SELECT 2 FROM DUAL)"),
        QStringLiteral("SELECT * FROM (SELECT 2 A FROM DUAL UNION ALL SELECT 1 FROM DUAL ORDER BY 1)"),
        QStringLiteral("SELECT * FROM (SELECT 1 A FROM DUAL UNION SELECT 1 FROM DUAL)"),
        QStringLiteral("SELECT * FROM (SELECT 'UNION ALL' A FROM DUAL)"),
    };
    const QList<int> counts = {2, 2, 1, 1};
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].toStdString());
        db::TQuery query;
        query.setDatabaseName(QStringLiteral("parallel_test"));
        query.setSql(cases[i]);
        query.setParallelBranches(true);
        query.Open();
        while (query.fetchMore(100) > 0) {
        }
        EXPECT_EQ(query.fetchedRowCount(), counts[i]);
        if (i == 1) {
            EXPECT_EQ(query.value(0, 0).toInt(), 1);
        }
    }
}

TEST_F(ParallelBranches, ABranchErrorIsTheStatementsErrorAndTheQueryStaysUsable)
{
    db::TQuery whole;
    db::TQuery split;
    prepare(whole, plainStatement, false, 0, QStringLiteral("não é data"));
    prepare(split, plainStatement, true, 0, QStringLiteral("não é data"));
    const QString expected = errorOf([&] { whole.Open(); });
    ASSERT_TRUE(expected.contains(QLatin1String("ORA-01861"))) << expected.toStdString();
    EXPECT_EQ(errorOf([&] { split.Open(); }), expected);

    split.ParamByName(QStringLiteral("DIA")).setValue(QStringLiteral("2026-01-04"));
    split.Open();
    while (split.fetchMore(1000) > 0) {
    }
    EXPECT_EQ(split.fetchedRowCount(), 3007);
}

TEST_F(ParallelBranches, SiblingsFollowTheSessionsCompanyAndRole)
{
    erp::setCompany(QStringLiteral("parallel_test"), 2);
    // Every branch but the session one is long enough to be taken by a sibling
    // first; the session branch reads the company wherever it runs.
    for (int pass = 0; pass < 2; ++pass) {
        const Result r = run(plainStatement, true);
        const int codigo = int(r.columns.indexOf(QStringLiteral("CODIGO")));
        EXPECT_EQ(r.rows[3003][codigo].toInt(), 2 - pass);
        erp::setCompany(QStringLiteral("parallel_test"), 1);
    }

    // Without the role nothing of the schemas is readable, on any connection; with
    // it again, everything is.
    db::TQuery whole;
    db::TQuery split;
    prepare(whole, plainStatement, false);
    prepare(split, plainStatement, true);
    engineExec(*database, QStringLiteral("SET ROLE NONE IDENTIFIED BY nada"));
    const QString expected = errorOf([&] { whole.Open(); });
    EXPECT_TRUE(expected.contains(QLatin1String("ORA-01031"))) << expected.toStdString();
    EXPECT_EQ(errorOf([&] { split.Open(); }), expected);
    erp::enableRole(*database, fx.settings().role, fx.settings().rolePassword);
    expectSame(plainStatement);
}

TEST_F(ParallelBranches, InsideATransactionTheStatementSeesItsOwnChanges)
{
    database->StartTransaction();
    engineExec(*database, QStringLiteral("DELETE FROM VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE = 1"));
    const Result r = run(plainStatement, true);
    EXPECT_EQ(r.rows.size(), size_t(3000 + 3 + 1 + 1 + 1));
    database->Rollback();
    EXPECT_EQ(run(plainStatement, true).rows.size(), size_t(3000 + 3 + 1 + 2 + 1));
}

TEST_F(ParallelBranches, AStopStopsEveryBranchAndTheNextRunIsWhole)
{
    db::TQuery split;
    prepare(split, plainStatement, true);
    {
        // A stop at the first call: a statement hears its progress scope at least once
        // whatever its branches' length, so the stop always lands while they run.
        int calls = 0;
        db::StatementProgress stop([&] { return ++calls < 1; }, 0);
        EXPECT_EQ(errorOf([&] { split.Open(); }), QStringLiteral("interrupted"));
        EXPECT_TRUE(stop.stopped());
    }
    EXPECT_FALSE(split.Active());
    split.Open();
    while (split.fetchMore(1000) > 0) {
    }
    EXPECT_EQ(split.fetchedRowCount(), 3007);
}

TEST_F(ParallelBranches, NoOtherConnectionCommitsWhileTheBranchesRun)
{
    // Another program writes, while the branches run, to a schema file that only a
    // sibling's branch reads: the connection holds a read lock on every schema file
    // from before the siblings start, so the write cannot commit (it would wait; with
    // no wait it fails) and every branch reads one state of the database.
    db::TQuery split;
    prepare(split, plainStatement, true);
    int tries = 0;
    int result = SQLITE_OK;
    {
        db::StatementProgress probe(
            [&] {
                if (tries++ > 0)
                    return true;
                sqlite3* other = nullptr;
                const QByteArray file = QDir(fx.path()).filePath(QStringLiteral("velka_fis.db")).toUtf8();
                if (sqlite3_open_v2(file.constData(), &other, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
                    result = sqlite3_exec(other, "INSERT INTO INCONSISTENCIA_CONTABILIZACAO (CHAVE) VALUES (99)",
                                          nullptr, nullptr, nullptr);
                sqlite3_close(other);
                return true;
            },
            0);
        split.Open();
    }
    ASSERT_GT(tries, 0);
    EXPECT_EQ(result, SQLITE_BUSY);
    while (split.fetchMore(1000) > 0) {
    }
    EXPECT_EQ(split.fetchedRowCount(), 3007);
}

} // namespace
