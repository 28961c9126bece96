// The package routines on a small fixture, called by their SQLite names on a
// direct connection (exact values and errors), and by their Oracle names through
// the engine (the names the statements use reach the routines).
#include "ErpTestSupport.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace velka;
using namespace erptest;

namespace {

// The rows are chosen for their edges: title 2 received 80 against a value of 50, title 4 has no
// value, and reimbursement row (5, 99) names a title that is not there. Error pattern 20 is
// inserted before pattern 10, so a lookup that followed insertion order instead of the sequence
// would give the wrong message. A changed amount or date here moves the expected values in several
// tests, including those that go through the engine.
const char fixture[] = R"(
INSERT INTO VELKA_FIN.COTACAO_INDICE VALUES (2, '2026-01-02 00:00:00', 5.0), (2, '2026-01-05 00:00:00', 5.1),
                                            (3, '2026-03-01 00:00:00', 6.0);

INSERT INTO VELKA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR) VALUES (1, 100.0), (2, 50.0), (3, 70.0), (4, NULL);
INSERT INTO VELKA_FIN.RECEBIMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA, VALOR) VALUES
    (1, '2026-02-01 00:00:00', 33.33), (1, '2026-03-01 00:00:00', 66.67),
    (2, '2026-02-15 00:00:00', 80.0);

INSERT INTO VELKA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_TITULO_PAGAR, DATA) VALUES
    (1, '2026-02-10 00:00:00'), (2, '2026-03-10 00:00:00'), (3, '2026-01-20 00:00:00');
INSERT INTO VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO
    (SEQUENCIAL_TITULO_ADIANTAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_TITULO_PAGAR, VALOR_PAGO) VALUES
    (10, 100, 1, 100.10), (10, 101, 2, 200.20), (11, 102, 3, 7.0);

INSERT INTO VELKA_FIN.ADIANTAMENTO_RESARCIMENTO VALUES (1, 1), (1, 2), (3, 3), (4, 4), (5, 99);

INSERT INTO VELKA.MENSAGEM_ERRO VALUES (20, 'ORA-', 'Erro do banco'), (10, 'unique constraint', 'Registro duplicado'),
                                       (30, '', 'nunca');

INSERT INTO VELKA_FIS.INCONSISTENCIA_PENDENTE (USUARIO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
VALUES ('TESTE', 1, '2026-05-02 00:00:00', 7, 'NF', '123', 'Conta sem centro de custo'),
       (NULL, 1, '2026-05-01 00:00:00', 8, 'TIT', '9', 'Histórico inválido'),
       ('OUTRO', 2, '2026-05-01 00:00:00', 9, 'NF', '5', 'De outra sessão');
)";

// Gives each test its own database, loaded with the fixture before the direct connection is opened
// on it, so changes made by one test do not reach the next. Members are destroyed in reverse
// order, which ends the connection before the database it uses; keep conn declared after fx.
class Routines : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.exec(QString::fromLatin1(fixture));
        conn = openDirectWithRole(fx);
    }
    // A failing statement comes back as an Outcome with failed and error filled in, so tests can
    // compare the error text as plain data.
    Outcome call(const QString& sql, const QVariantList& args = {}) { return sqlite(conn.db.get(), sql, args); }

    erp::TestDatabase fx;
    erp::DirectConnection conn;
};

// The type of expected picks the comparison in checkCases: a null QVariant asks for NULL, a double
// for a REAL result, and anything else for plain equality. Write 5.0 rather than 5 for an amount,
// or the type check is skipped.
struct ValueCase {
    const char* label;
    const char* sql;
    QVariantList args;
    QVariant expected; // null: expect NULL
};

// Takes the call as a function because Routines::call is protected: the test bodies, which derive
// from the fixture, may reach it and wrap it in a lambda, while this free function may not.
void checkCases(Routines& t, const std::vector<ValueCase>& cases, std::function<Outcome(const QString&, const QVariantList&)> call)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome o = call(QString::fromLatin1(c.sql), c.args);
        // ASSERT returns from this helper only. A call that fails ends the rest of its list, but
        // the test that called checkCases goes on; a wrong value, by contrast, is recorded and the
        // next case still runs.
        ASSERT_FALSE(o.failed) << qPrintable(o.error);
        if (c.expected.isNull()) {
            EXPECT_TRUE(o.value.isNull()) << qPrintable(o.value.toString());
        } else if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_EQ(o.value.typeId(), QMetaType::Double);
            EXPECT_DOUBLE_EQ(o.value.toDouble(), c.expected.toDouble());
        } else {
            EXPECT_EQ(o.value, c.expected);
        }
    }
}

} // namespace

TEST_F(Routines, ValorIndiceTakesTheLatestQuotationUpToTheDate)
{
    // The quotation used is the latest one dated at or before the given moment. Index 2 has 5.0
    // from 2 January and 5.1 from 5 January, so noon on the 4th still gives 5.0, and the bare date
    // of the 5th, read as midnight, already gives 5.1. With no quotation to use, or a null
    // argument, the result is NULL and not an error.
    const char* f = "SELECT velka_fin__valor_indice(?1, ?2)";
    checkCases(*this,
               {
                   {"before the first quotation", f, {2, "2026-01-01 23:59:59"}, QVariant()},
                   {"on a quotation date", f, {2, "2026-01-02 00:00:00"}, 5.0},
                   {"between two dates (weekend)", f, {2, "2026-01-04 12:00:00"}, 5.0},
                   {"bare date means midnight", f, {2, "2026-01-05"}, 5.1},
                   {"ISO form with T and fraction", f, {2, "2026-06-01T10:00:00.000"}, 5.1},
                   {"key given as a float", f, {2.0, "2026-06-01 00:00:00"}, 5.1},
                   {"other index", f, {3, "2026-06-01 00:00:00"}, 6.0},
                   {"index without quotations", f, {9, "2026-06-01 00:00:00"}, QVariant()},
                   {"null index", f, {QVariant(), "2026-06-01 00:00:00"}, QVariant()},
                   {"null date", f, {2, QVariant()}, QVariant()},
               },
               [this](const QString& s, const QVariantList& a) { return call(s, a); });
}

TEST_F(Routines, ValorAbertoIsValueLessReceiptsNeverBelowZero)
{
    // Title 1 is worth 100: the receipt of 33.33 leaves 66.67 on its own date, and the one of
    // 66.67 must then leave 0.0. Near zero the comparison has practically no tolerance, so a
    // binary remainder of about 1e-14 would fail. Title 2 would come to 50 - 80 = -30 and is held
    // at 0.0, while a missing value or title gives NULL, not zero.
    const char* f = "SELECT velka_fin__pkg_titulo_receber__valor_aberto(?1, ?2)";
    checkCases(*this,
               {
                   {"before any receipt", f, {1, "2026-01-31 00:00:00"}, 100.0},
                   {"first receipt counts on its date", f, {1, "2026-02-01 00:00:00"}, 66.67},
                   {"received to the cent is exactly zero", f, {1, "2026-03-01 00:00:00"}, 0.0},
                   {"received more than the value", f, {2, "2026-12-31 00:00:00"}, 0.0},
                   {"no receipts", f, {3, "2026-12-31 00:00:00"}, 70.0},
                   {"title with no value", f, {4, "2026-12-31 00:00:00"}, QVariant()},
                   {"unknown title", f, {999, "2026-12-31 00:00:00"}, QVariant()},
                   {"null title", f, {QVariant(), "2026-12-31 00:00:00"}, QVariant()},
               },
               [this](const QString& s, const QVariantList& a) { return call(s, a); });
}

TEST_F(Routines, CompensacaoSumsPaymentsByTransactionDate)
{
    // The first argument is the advance, and a payment counts from the date of its transaction
    // row. Advance 10 has 100.10 dated 10 February and 200.20 dated 10 March, hence 100.10 and
    // later 300.30. The payment of advance 11 is dated 20 January, so if advances were mixed, the
    // 9 February case would show 7.0 instead of NULL.
    const char* f = "SELECT velka_fin__pkg_titulo_pagar__valorcompensacaoadiantamento(?1, ?2)";
    checkCases(*this,
               {
                   {"before any transaction", f, {10, "2026-02-09 00:00:00"}, QVariant()},
                   {"first transaction's day", f, {10, "2026-02-10 00:00:00"}, 100.10},
                   {"both", f, {10, "2026-12-31 00:00:00"}, 300.30},
                   {"another advance's payments stay apart", f, {11, "2026-12-31 00:00:00"}, 7.0},
                   {"the paid title is not the advance", f, {100, "2026-12-31 00:00:00"}, QVariant()},
                   {"null title", f, {QVariant(), "2026-12-31 00:00:00"}, QVariant()},
               },
               [this](const QString& s, const QVariantList& a) { return call(s, a); });
}

TEST_F(Routines, RessarcimentoSumsWhatWasPaidBackOfEachTitle)
{
    // Each title tied to the advance adds what was received on it, up to its value. On 15 February
    // advance 1 has 33.33 from title 1 and 50, not 80, from title 2, which makes 83.33; by 1 March
    // it is 100 + 50 = 150. An advance with no rows, or with a row for an unknown title, gives
    // 0.0, but one whose only title has no value gives NULL.
    const char* f = "SELECT velka_fin__pkg_adiantamento_fornecedor__valor_ressarcimento(?1, ?2)";
    checkCases(*this,
               {
                   // Title 1: 100 with 33.33 then 66.67 received; title 2: 50 with 80 received.
                   {"nothing received yet", f, {1, "2026-01-31 00:00:00"}, 0.0},
                   {"part of title 1", f, {1, "2026-02-01 00:00:00"}, 33.33},
                   {"title 2 fully, capped at its value", f, {1, "2026-02-15 00:00:00"}, 83.33},
                   {"everything", f, {1, "2026-03-01 00:00:00"}, 150.0},
                   {"title without receipts", f, {3, "2026-12-31 00:00:00"}, 0.0},
                   {"only a title without value", f, {4, "2026-12-31 00:00:00"}, QVariant()},
                   {"reimbursement row of an unknown title", f, {5, "2026-12-31 00:00:00"}, 0.0},
                   {"advance without reimbursements", f, {2, "2026-12-31 00:00:00"}, 0.0},
                   {"null advance", f, {QVariant(), "2026-12-31 00:00:00"}, QVariant()},
               },
               [this](const QString& s, const QVariantList& a) { return call(s, a); });
}

TEST_F(Routines, MensagemErroTakesTheFirstEntryWhosePatternOccurs)
{
    const char* f = "SELECT velka__pkg_erro__mensagem_erro(?1)";
    // The fallback text is read from the routine itself, using a message that contains neither
    // pattern, so the cases below do not depend on its wording.
    const QString generic = call(QString::fromLatin1(f), {QStringLiteral("nada")}).value.toString();
    EXPECT_FALSE(generic.isEmpty());
    checkCases(*this,
               {
                   {"both match: the lower sequence wins", f, {"ORA-00001: unique constraint (X) violated"},
                    QStringLiteral("Registro duplicado")},
                   {"only the general one", f, {"ORA-01400: cannot insert NULL"}, QStringLiteral("Erro do banco")},
                   {"case counts", f, {"UNIQUE CONSTRAINT"}, generic},
                   {"null message", f, {QVariant()}, generic},
               },
               [this](const QString& s, const QVariantList& a) { return call(s, a); });
}

TEST_F(Routines, InconsistenciesOfThisUserAreCopiedThenCleared)
{
    // Copying has to come before clearing, since clearing removes the very rows that are copied.
    // The row under TESTE and the one with no user are taken, and the one under OUTRO is left. Row
    // 7 is stored ahead of row 8 although row 8 has the earlier date.
    ASSERT_FALSE(call(QStringLiteral("SELECT velka_fis__pkg_inconsistencia_contabil__grava_inconsistencia()")).failed);
    const auto rows = [this](const char* sql) { return call(QString::fromLatin1(sql)).value.toString(); };
    EXPECT_EQ(rows("SELECT group_concat(CHAVE || ':' || DOCUMENTO || ':' || DATA, ',') FROM"
                   " (SELECT * FROM VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO ORDER BY rowid)"),
              QStringLiteral("7:123:2026-05-02 00:00:00,8:9:2026-05-01 00:00:00"));

    ASSERT_FALSE(call(QStringLiteral("SELECT velka_fis__pkg_inconsistencia_contabil__zera_inconsistencia()")).failed);
    EXPECT_EQ(rows("SELECT group_concat(CHAVE) FROM VELKA_FIS.INCONSISTENCIA_PENDENTE"), QStringLiteral("9"));
    // Clearing touches only the pending rows; the two copies stay until something else deletes
    // them.
    EXPECT_EQ(rows("SELECT count(*) FROM VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO"), QStringLiteral("2"));
}

TEST_F(Routines, SessionCompanyAndLanguageSettings)
{
    const QString get = QStringLiteral("SELECT velka__pkg_velka__get_empresa()");
    const QString set = QStringLiteral("SELECT velka__pkg_velka__set_empresa(?1)");
    EXPECT_TRUE(call(get).value.isNull());
    // Whole numbers are stored as integers whatever form they come in, so 12.0 reads back as 12
    // and the text 7 as the number 7. A fraction is kept as it is, and null clears the company set
    // by the case before it.
    const std::vector<std::pair<QVariant, QVariant>> cases = {
        {12, qint64(12)}, {12.0, qint64(12)}, {QStringLiteral("7"), qint64(7)}, {3.5, 3.5}, {QVariant(), QVariant()}};
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(qPrintable(given.toString()));
        ASSERT_FALSE(call(set, {given}).failed);
        EXPECT_EQ(call(get).value, expected);
    }
    EXPECT_TRUE(call(set, {QStringLiteral("abc")}).error.startsWith(QStringLiteral("ORA-06502")));

    // The SQL routine and the session object share this flag: it starts unset, and the call made
    // through the connection must be visible on conn.session.
    EXPECT_FALSE(conn.session->nlsParametersSet());
    ASSERT_FALSE(call(QStringLiteral("SELECT velka__set_nls_parameters()")).failed);
    EXPECT_TRUE(conn.session->nlsParametersSet());
}

TEST_F(Routines, ErrorsUseOracleMessages)
{
    struct Case {
        const char* sql;
        QVariantList args;
        const char* error;
    };
    // A number given as the date is a type error, while text that cannot be read as a date is a
    // format error. Oracle reserves -20000 to -20999 for raise_application_error, so -20001
    // becomes ORA-20001 with the caller's text, and -1 is refused with ORA-21000.
    const Case cases[] = {
        {"SELECT velka_fin__valor_indice(2, ?1)", {12345}, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
        {"SELECT velka_fin__valor_indice(2, ?1)", {"31/01/2026"}, "ORA-01861: literal does not match format string"},
        {"SELECT velka_fin__pkg_titulo_receber__valor_aberto(1, ?1)", {"2026-13"}, "ORA-01861: literal does not match format string"},
        {"SELECT velka__raise_application_error(?1, ?2)", {-20001, "Adiantamento bloqueado"}, "ORA-20001: Adiantamento bloqueado"},
        {"SELECT velka__raise_application_error(?1, ?2)", {-1, "x"},
         "ORA-21000: error number argument to raise_application_error of -1 is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const Outcome o = call(QString::fromLatin1(c.sql), c.args);
        EXPECT_TRUE(o.failed);
        EXPECT_EQ(o.error, QString::fromUtf8(c.error));
    }
}

// Stands apart from the fixture class because it takes its connection to pieces. The routine must
// run once before the session ends, otherwise there would be no cached statement to finalize and
// the final close would prove nothing: sqlite3_close answers SQLITE_BUSY while a prepared
// statement is open.
TEST(RoutinesLifetime, SessionEndFinalizesCachedStatementsAndDisablesRoutines)
{
    erp::TestDatabase fx;
    auto c = openDirectWithRole(fx);
    ASSERT_FALSE(sqlite(c.db.get(), QStringLiteral("SELECT velka_fin__valor_indice(2, '2026-01-01')")).failed);
    // Only the session ends here; the SQLite connection stays open, so the routine names can still
    // be called.
    c.session.reset();
    // The routines now refuse to run instead of touching freed state.
    EXPECT_EQ(sqlite(c.db.get(), QStringLiteral("SELECT velka_fin__valor_indice(2, '2026-01-01')")).error,
              QStringLiteral("ORA-03114: not connected to ORACLE"));
    // No statement of the routines is left open, so a plain close succeeds (Qt closes with sqlite3_close).
    EXPECT_EQ(sqlite3_close(c.db.release()), SQLITE_OK);
}

// Runs the routines under their Oracle names on one engine connection. The steps build on each
// other: the company set first lasts for the session, and the inconsistency rows are copied, then
// cleared, then counted.
TEST(RoutinesThroughEngine, OracleNamesReachTheRoutines)
{
    erp::TestDatabase fx;
    fx.exec(QString::fromLatin1(fixture));
    auto database = fx.openDatabase(QStringLiteral("routines_test"));

    engineExec(*database, QStringLiteral("BEGIN VELKA.SET_NLS_PARAMETERS; VELKA.PKG_VELKA.SET_EMPRESA(:empresa); END;"),
               {{QStringLiteral("empresa"), 12.0}});
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select VELKA.PKG_VELKA.Get_Empresa EMPRESA from dual")).toInt(), 12);

    // The bound date stands for midnight of 1 March, which decides the amounts below: title 1's
    // second receipt, dated that same midnight, counts and leaves 0.0 open, while the transaction
    // of 10 March does not, so the compensation is 100.10 and not 300.30.
    const QVariantMap at = {{QStringLiteral("DATA_BASE"), QDate(2026, 3, 1)}};
    EXPECT_DOUBLE_EQ(
        engineScalar(*database, QStringLiteral("select VELKA_FIN.VALOR_INDICE(2, :DATA_BASE) from dual"), at).toDouble(), 5.1);
    EXPECT_DOUBLE_EQ(engineScalar(*database,
                                  QStringLiteral("select VELKA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1, :DATA_BASE) from dual"), at)
                         .toDouble(),
                     0.0);
    EXPECT_DOUBLE_EQ(
        engineScalar(*database,
                     QStringLiteral("select VELKA_FIN.PKG_TITULO_PAGAR.ValorCompensacaoAdiantamento(10, :DATA_BASE) from dual"), at)
            .toDouble(),
        100.10);
    EXPECT_DOUBLE_EQ(
        engineScalar(*database,
                     QStringLiteral("select VELKA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(1, :DATA_BASE) from dual"), at)
            .toDouble(),
        150.0);
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select velka.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                           {{QStringLiteral("1"), QStringLiteral("ORA-00001: unique constraint")}})
                  .toString(),
              QStringLiteral("Registro duplicado"));

    // The session's company is 12 by now, yet both pending rows of company 1 are copied, so the
    // choice of rows does not hang on the company set above.
    engineExec(*database, QStringLiteral("BEGIN  VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select count(*) from velka_fis.inconsistencia_contabilizacao")).toInt(), 2);
    // The block needs its own DELETE because zera_inconsistencia leaves the copied rows in place.
    // The one pending row counted afterwards is the one under OUTRO.
    engineExec(*database, QStringLiteral("BEGIN  VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                                         "DELETE VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select count(*) from velka_fis.inconsistencia_contabilizacao")).toInt(), 0);
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select count(*) from velka_fis.inconsistencia_pendente")).toInt(), 1);

    EXPECT_EQ(errorOf([&] { engineExec(*database, QStringLiteral("BEGIN RAISE_APPLICATION_ERROR(-20010, 'CTB_ONLINE: conta'); END;")); }),
              QStringLiteral("ORA-20010: CTB_ONLINE: conta"));
}
