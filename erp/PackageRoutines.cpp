// The ERP database's package functions and procedures, implemented in C++ and
// registered on every connection as SQLite application-defined functions. The
// dialect adapter maps the Oracle names (VELKA_FIN.VALOR_INDICE, ...) to the
// SQLite names below.
//
// Conventions shared by the routines:
// - Dates arrive as text 'YYYY-MM-DD HH:MM:SS' (the engine's binding form); a bare
//   'YYYY-MM-DD' means midnight, an ISO 'T' separator and fractions of a second are
//   accepted. A number or other text is an Oracle type/format error.
// - A NULL key or NULL date gives NULL, as an Oracle function fed NULL would.
// - Routines that read tables run on the connection itself, through statements
//   prepared once per connection and reused for every call (they run once per
//   report row), with their owner's rights (OwnerRights): calling them is what
//   the access rules check (EXECUTE, granted to the role), not what they read.
// - Amounts are binary doubles; sums of amounts are cleaned of representation
//   noise (rounded to 9 decimal places) so that a title paid to the cent leaves
//   exactly 0 open, as Oracle's decimal NUMBER arithmetic does.
#include "erp/ErpSession.h"
#include "platform/db/Fields.h"

#include <QByteArray>
#include <QString>

#include <QCollator>
#include <QLocale>

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace velka::erp {
namespace {

struct RoutineError {
    QByteArray message;
};

[[noreturn]] void fail(const char* message)
{
    throw RoutineError{QByteArray(message)};
}

SessionState& stateOf(sqlite3_context* ctx)
{
    auto* state = static_cast<SessionState*>(sqlite3_user_data(ctx));
    if (!state->alive)
        fail("ORA-03114: not connected to ORACLE");
    return *state;
}

// Runs a routine body, turning its errors into SQLite function errors.
// The routine runs with its owner's rights: the authorizer lets its own statements
// through for as long as it runs.
class OwnerRights {
public:
    explicit OwnerRights(SessionState& s) : m_state(s) { ++m_state.access.routineDepth; }
    ~OwnerRights() { --m_state.access.routineDepth; }
    OwnerRights(const OwnerRights&) = delete;
    OwnerRights& operator=(const OwnerRights&) = delete;

private:
    SessionState& m_state;
};

template <typename Body>
void guarded(sqlite3_context* ctx, Body&& body)
{
    try {
        SessionState& state = stateOf(ctx);
        const OwnerRights rights(state);
        body(state);
    } catch (const RoutineError& e) {
        sqlite3_result_error(ctx, e.message.constData(), int(e.message.size()));
    } catch (const Exception& e) {
        const QByteArray message = e.message().toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        // Nothing may unwind through SQLite's C frames.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

double cleanAmount(double value)
{
    const double scaled = std::round(value * 1e9) / 1e9;
    return scaled == 0.0 ? 0.0 : scaled; // no negative zero
}

void resultOptional(sqlite3_context* ctx, const std::optional<double>& value)
{
    if (value)
        sqlite3_result_double(ctx, *value);
    else
        sqlite3_result_null(ctx);
}

// A date argument in the stored form, or nullopt for NULL. A statement passes the
// same date (its base date) on every row: the last text read and its stored form are
// kept in the session, so it is parsed once.
std::optional<QByteArray> dateArgument(SessionState& s, sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_TEXT:
        break;
    default:
        fail("ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
    }
    // Stored dates and bound parameters are 'YYYY-MM-DD[ HH:MM[:SS]]' (the engine's one reader).
    const QLatin1StringView text(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    if (!s.lastDateText.isNull() && text == QLatin1StringView(s.lastDateText))
        return s.lastStoredDate;
    QDate date;
    QTime time;
    if (!db::parseDbDateTime(text, date, time))
        fail("ORA-01861: literal does not match format string");
    s.lastDateText = QByteArray(text.data(), text.size());
    s.lastStoredDate = db::dateTimeToDbText(date, time).toLatin1();
    return s.lastStoredDate;
}

bool isNull(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

// ---------------------------------------------------------------------------
// VELKA_FIN.VALOR_INDICE(indice, data): the quotation of the currency index on
// the latest quotation date up to data (VELKA_FIN.COTACAO_INDICE); NULL when the
// index has no quotation up to that date.
const char sqlValorIndice[] =
    "SELECT VALOR FROM VELKA_FIN.COTACAO_INDICE WHERE CODIGO_INDICE = ?1 AND DATA <= ?2 ORDER BY DATA DESC LIMIT 1";

void valorIndice(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&](SessionState& s) {
        const auto date = dateArgument(s, argv[1]);
        if (isNull(argv[0]) || !date)
            return sqlite3_result_null(ctx);
        sql::Use q(s.statement(sqlValorIndice));
        q.bindValue(1, argv[0]).bind(2, QString::fromLatin1(*date));
        if (q.step() && !q.isNull(0))
            sqlite3_result_double(ctx, q.real(0));
        else
            sqlite3_result_null(ctx);
    });
}

// ---------------------------------------------------------------------------
// VELKA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(titulo, data): the receivable title's
// VALOR less the receipts of that title (VELKA_FIN.RECEBIMENTO_TITULO_RECEBER)
// dated up to data, never below 0; NULL for an unknown title or a NULL value.
const char sqlTituloReceber[] =
    "SELECT TR.VALOR,"
    "       (SELECT SUM(R.VALOR) FROM VELKA_FIN.RECEBIMENTO_TITULO_RECEBER R"
    "         WHERE R.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER AND R.DATA <= ?2)"
    "  FROM VELKA_FIN.TITULO_RECEBER TR WHERE TR.SEQUENCIAL_TITULO_RECEBER = ?1";

// The open value from a title's value and what was received of it.
double openValue(double valor, double received)
{
    return std::max(0.0, cleanAmount(valor - received));
}

void valorAberto(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&](SessionState& s) {
        const auto date = dateArgument(s, argv[1]);
        if (isNull(argv[0]) || !date)
            return sqlite3_result_null(ctx);
        sql::Use q(s.statement(sqlTituloReceber));
        q.bindValue(1, argv[0]).bind(2, QString::fromLatin1(*date));
        if (!q.step() || q.isNull(0))
            return sqlite3_result_null(ctx);
        sqlite3_result_double(ctx, openValue(q.real(0), q.isNull(1) ? 0.0 : q.real(1)));
    });
}

// ---------------------------------------------------------------------------
// VELKA_FIN.PKG_TITULO_PAGAR.ValorCompensacaoAdiantamento(titulo, data): the sum of
// PAGAMENTO_TIT_COM_ADIANTAMENTO.VALOR_PAGO of the payments made with the advance
// title, counting those whose transaction (TRANSACAO_TITULO_PAGAR.DATA) is dated
// up to data; NULL when there is no such payment.
const char sqlCompensacao[] =
    "SELECT SUM(PTA.VALOR_PAGO)"
    "  FROM VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO PTA"
    "  JOIN VELKA_FIN.TRANSACAO_TITULO_PAGAR TRTP"
    "    ON TRTP.ID_TRANSACAO_TITULO_PAGAR = PTA.ID_TRANSACAO_TITULO_PAGAR"
    " WHERE PTA.SEQUENCIAL_TITULO_ADIANTAMENTO = ?1 AND TRTP.DATA <= ?2";

void valorCompensacaoAdiantamento(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&](SessionState& s) {
        const auto date = dateArgument(s, argv[1]);
        if (isNull(argv[0]) || !date)
            return sqlite3_result_null(ctx);
        sql::Use q(s.statement(sqlCompensacao));
        q.bindValue(1, argv[0]).bind(2, QString::fromLatin1(*date));
        if (q.step() && !q.isNull(0))
            sqlite3_result_double(ctx, cleanAmount(q.real(0)));
        else
            sqlite3_result_null(ctx);
    });
}

// ---------------------------------------------------------------------------
// VELKA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(adiantamento, data):
// for the advance record, the sum over its ADIANTAMENTO_RESARCIMENTO rows of the
// receivable title's VALOR less its open value at data (VALOR_ABERTO above), that
// is what the supplier paid back up to data; 0 when the record has no
// reimbursement; NULL when adiantamento is NULL. A title with a NULL value adds
// nothing (as SUM skips NULL); if every one of them is NULL the result is NULL.
const char sqlRessarcimento[] =
    "SELECT TR.VALOR,"
    "       (SELECT SUM(R.VALOR) FROM VELKA_FIN.RECEBIMENTO_TITULO_RECEBER R"
    "         WHERE R.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER AND R.DATA <= ?2)"
    "  FROM VELKA_FIN.ADIANTAMENTO_RESARCIMENTO AR"
    "  JOIN VELKA_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER"
    " WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = ?1";

void valorRessarcimento(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&](SessionState& s) {
        const auto date = dateArgument(s, argv[1]);
        if (isNull(argv[0]) || !date)
            return sqlite3_result_null(ctx);
        sql::Use q(s.statement(sqlRessarcimento));
        q.bindValue(1, argv[0]).bind(2, QString::fromLatin1(*date));
        bool anyRow = false;
        std::optional<double> sum;
        while (q.step()) {
            anyRow = true;
            if (q.isNull(0))
                continue;
            const double valor = q.real(0);
            const double paid = valor - openValue(valor, q.isNull(1) ? 0.0 : q.real(1));
            sum = sum.value_or(0.0) + paid;
        }
        if (!anyRow)
            return sqlite3_result_double(ctx, 0.0);
        resultOptional(ctx, sum ? std::optional<double>(cleanAmount(*sum)) : std::nullopt);
    });
}

// ---------------------------------------------------------------------------
// VELKA.PKG_VELKA.SET_EMPRESA(codigo) / Get_Empresa: the connection's current
// company (NULL until set). A whole number is kept as an integer.
void setEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&](SessionState& s) {
        sqlite3_value* v = argv[0];
        switch (sqlite3_value_numeric_type(v)) {
        case SQLITE_NULL:
            s.company = QVariant();
            break;
        case SQLITE_INTEGER:
            s.company = QVariant(qint64(sqlite3_value_int64(v)));
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9e15)
                s.company = QVariant(qint64(d));
            else
                s.company = QVariant(d);
            break;
        }
        default:
            fail("ORA-06502: PL/SQL: numeric or value error: character to number conversion error");
        }
        sqlite3_result_null(ctx);
    });
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&](SessionState& s) {
        if (s.company.isNull())
            sqlite3_result_null(ctx);
        else if (s.company.typeId() == QMetaType::LongLong)
            sqlite3_result_int64(ctx, s.company.toLongLong());
        else
            sqlite3_result_double(ctx, s.company.toDouble());
    });
}

// VELKA.SET_NLS_PARAMETERS: sets the connection's language settings. The
// embedded database always works with one fixed date and number format; what
// changes is the order of text: from now on the adapter's ORDER BY keys and
// text comparisons follow Brazilian Portuguese dictionary order, as the ERP's
// linguistic sort (NLS_SORT, NLS_COMP LINGUISTIC) orders them, in place of
// byte order.
void setNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&](SessionState& s) {
        s.nlsParametersSet = true;
        if (!s.linguisticSort)
            s.linguisticSort = std::make_shared<const QCollator>(QLocale(QLocale::Portuguese, QLocale::Brazil));
        sqlite3_result_null(ctx);
    });
}

// ---------------------------------------------------------------------------
// velka.pkg_erro.mensagem_erro(texto): the friendly text of the first entry of
// VELKA.MENSAGEM_ERRO (by SEQUENCIA) whose PADRAO occurs in texto, matched with
// exact case; when none matches (or texto is NULL), a generic friendly text.
const char sqlMensagemErro[] =
    "SELECT MENSAGEM FROM VELKA.MENSAGEM_ERRO"
    " WHERE PADRAO IS NOT NULL AND PADRAO <> '' AND instr(?1, PADRAO) > 0"
    " ORDER BY SEQUENCIA LIMIT 1";

const char genericErrorText[] =
    "Não foi possível concluir a operação. Use \"Copiar informações técnicas\" e envie o texto ao suporte.";

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&](SessionState& s) {
        if (!isNull(argv[0])) {
            sql::Use q(s.statement(sqlMensagemErro));
            q.bind(1, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0])));
            if (q.step() && !q.isNull(0)) {
                const QByteArray text = q.text(0).toUtf8();
                return sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        sqlite3_result_text(ctx, genericErrorText, -1, SQLITE_STATIC);
    });
}

// ---------------------------------------------------------------------------
// VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia: copies the pending
// accounting inconsistencies of this connection (VELKA_FIS.INCONSISTENCIA_PENDENTE
// rows of the connected user, or of no user) into INCONSISTENCIA_CONTABILIZACAO,
// in the order they were found. zera_inconsistencia deletes those pending rows.
const char sqlGravaInconsistencia[] =
    "INSERT INTO VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO"
    "       (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
    " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
    "   FROM VELKA_FIS.INCONSISTENCIA_PENDENTE"
    "  WHERE USUARIO IS NULL OR UPPER(USUARIO) = ?1"
    "  ORDER BY ID_INCONSISTENCIA";

const char sqlZeraInconsistencia[] =
    "DELETE FROM VELKA_FIS.INCONSISTENCIA_PENDENTE WHERE USUARIO IS NULL OR UPPER(USUARIO) = ?1";

void gravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&](SessionState& s) {
        sql::Use(s.statement(sqlGravaInconsistencia)).bind(1, s.user).run();
        sqlite3_result_null(ctx);
    });
}

void zeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&](SessionState& s) {
        sql::Use(s.statement(sqlZeraInconsistencia)).bind(1, s.user).run();
        sqlite3_result_null(ctx);
    });
}

// ---------------------------------------------------------------------------
// RAISE_APPLICATION_ERROR(numero, mensagem): raises "ORA-<numero>: <mensagem>"
// for an error number from -20999 to -20000, as Oracle's built-in does; lets
// triggers, tests and blocks raise the ERP's own errors.
void raiseApplicationError(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&](SessionState&) {
        const qint64 number = sqlite3_value_int64(argv[0]);
        QByteArray message;
        if (isNull(argv[0]) || number < -20999 || number > -20000) {
            message = "ORA-21000: error number argument to raise_application_error of "
                + QByteArray::number(number) + " is out of range";
        } else {
            message = "ORA" + QByteArray::number(number) + ": "
                + QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
        }
        throw RoutineError{message};
    });
}

} // namespace

const std::vector<RoutineDefinition>& packageRoutines()
{
    static const std::vector<RoutineDefinition> routines = {
        {"VELKA_FIN.VALOR_INDICE", "velka_fin__valor_indice", 2, false, valorIndice},
        {"VELKA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO", "velka_fin__pkg_titulo_receber__valor_aberto", 2, false,
         valorAberto},
        {"VELKA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO",
         "velka_fin__pkg_titulo_pagar__valorcompensacaoadiantamento", 2, false, valorCompensacaoAdiantamento},
        {"VELKA_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO",
         "velka_fin__pkg_adiantamento_fornecedor__valor_ressarcimento", 2, false, valorRessarcimento},
        {"VELKA.PKG_VELKA.SET_EMPRESA", "velka__pkg_velka__set_empresa", 1, true, setEmpresa},
        {"VELKA.PKG_VELKA.GET_EMPRESA", "velka__pkg_velka__get_empresa", 0, false, getEmpresa},
        {"VELKA.SET_NLS_PARAMETERS", "velka__set_nls_parameters", 0, true, setNlsParameters},
        {"VELKA.PKG_ERRO.MENSAGEM_ERRO", "velka__pkg_erro__mensagem_erro", 1, false, mensagemErro},
        {"VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
         "velka_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0, true, gravaInconsistencia},
        {"VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
         "velka_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, true, zeraInconsistencia},
        {"RAISE_APPLICATION_ERROR", "velka__raise_application_error", 2, true, raiseApplicationError},
    };
    return routines;
}

} // namespace velka::erp
