/*
 * Queues fixture rows as pairs of a statement and its values, then replays the queue into a
 * database in one transaction. The row methods touch no database: they turn a description into one
 * or more statements, kept in call order. Advance record and transaction ids are handed out while
 * queuing, and the keys of an advance are remembered so that later documents can name it by title
 * alone. Writing leaves the queue as it was, so the same rows can fill several databases.
 */
#include "tests/support/AdvanceRows.h"

#include "tests/support/TestFixture.h"

#include <unordered_map>

namespace advancetest {

namespace sql = velka::erp::sql;

namespace {

// A date as the fixture's files hold it; an invalid date is NULL.
QVariant day(const QDate& date)
{
    // The time part is literal text: 5 March 2024 becomes "2024-03-05 00:00:00".
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))) : QVariant();
}

// Empty text is NULL.
QVariant text(const QString& value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// Picks the binding from the type the variant holds, so that an int or a double reaches SQLite as
// a number. Any other type goes in as text, a bool included, which is why flags are turned into
// int before they are queued. Null is tested first, or it would end up as empty text.
void bind(sql::Use& use, int index, const QVariant& value)
{
    if (value.isNull())
        use.bind(index, nullptr);
    else if (value.typeId() == QMetaType::Int)
        use.bind(index, value.toInt());
    else if (value.typeId() == QMetaType::Double)
        use.bind(index, value.toDouble());
    else
        use.bind(index, value.toString());
}

} // namespace

// Keeps the pointer, not a copy of the statement, so the text must outlive this object; the string
// literals used here do.
void AdvanceRows::add(const char* statement, QVariantList values)
{
    m_inserts.push_back({statement, std::move(values)});
}

// Raises for an advance not given yet, so a document in the wrong order stops the test while its
// rows are being described. The reference stays good when more advances are added, since std::map
// does not move its entries.
const AdvanceRows::AdvanceKeys& AdvanceRows::keysOf(int advance) const
{
    const auto found = m_advances.find(advance);
    if (found == m_advances.end())
        sql::raise(QStringLiteral("Fixture rows: advance %1 was not given before its documents").arg(advance));
    return found->second;
}

// Turns a position among the advance's own records, counted from 0, into the record's id. If the
// first advance given has records of 600 and 400, their ids are 1 and 2: index 1 gives 2, and
// index 2 raises.
int AdvanceRows::recordOf(int advance, int index) const
{
    const QList<int>& records = keysOf(advance).records;
    if (index < 0 || index >= records.size())
        sql::raise(QStringLiteral("Fixture rows: advance %1 has no record %2").arg(advance).arg(index));
    return records[index];
}

void AdvanceRows::company(int code, const QString& name)
{
    add("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?, ?)", {code, name});
}

void AdvanceRows::account(int code, const QString& description, bool active, bool finance)
{
    add("INSERT INTO VELKA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (?, ?, ?, ?)",
        {code, description, int(active), int(finance)});
}

void AdvanceRows::supplier(const Supplier& s)
{
    add("INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, CGC, CGC_MATRIZ)"
        " VALUES (?, ?, ?, ?, ?)",
        {s.code, s.name, text(s.tradeName), text(s.taxId), text(s.headOffice)});
}

void AdvanceRows::currency(int code, const QString& name, const QDate& quotedFrom, double quotation)
{
    add("INSERT INTO VELKA_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (?, ?)", {code, name});
    // The parameter hides the method of the same name, hence "this->".
    this->quotation(code, quotedFrom, quotation);
}

void AdvanceRows::quotation(int code, const QDate& quotedFrom, double value)
{
    add("INSERT INTO VELKA_FIN.COTACAO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (?, ?, ?)",
        {code, day(quotedFrom), value});
}

// An update among the inserts, run at its place in the queue. It has no WHERE, so it changes the
// rows the table already holds and adds none.
void AdvanceRows::nationalCurrency(std::optional<int> code)
{
    add("UPDATE VELKA.CONFIG_VELKA SET MOEDA_NACIONAL = ?", {code ? QVariant(*code) : QVariant()});
}

void AdvanceRows::occurrenceKind(int id, const QString& description)
{
    add("INSERT INTO VELKA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO) VALUES (?, ?)", {id, description});
}

void AdvanceRows::settlementOccurrence(int company, int kind)
{
    add("INSERT INTO VELKA_FIN.PARAMETROS (CODIGO_EMPRESA, OCORRENCIA_ADIANTAMENTO) VALUES (?, ?)", {company, kind});
}

// Queues the title, then its advance records, then its cost row. Fields that stand for "none"
// become NULL here: an absent closing rate, and a linked invoice of 0.
void AdvanceRows::advance(const Advance& a)
{
    add("INSERT INTO VELKA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
        " ORIGEM, SITUACAO_APROVACAO, DATA_EMISSAO, DATA_BAIXA, VALOR, CODIGO_INDICE, VALOR_FECHAMENTO_CAMBIO,"
        " SEQUENCIAL_NOTA_ENTRADA) VALUES (?, ?, ?, ?, 'A', ?, ?, ?, ?, ?, ?, ?)",
        {a.title, a.company, a.supplier, QStringLiteral("AD-%1").arg(a.title),
         a.rejected ? QStringLiteral("R") : QStringLiteral("A"), day(a.issued), day(a.paid.isValid() ? a.paid : a.issued),
         a.value, a.currency, a.closingRate ? QVariant(*a.closingRate) : QVariant(),
         a.linkedInvoice ? QVariant(a.linkedInvoice) : QVariant()});

    AdvanceKeys keys{a.company, a.supplier, {}};
    // Without a list there is one record of the title's value. An empty list makes no record, and
    // a reimbursement or travel row for that advance then raises in recordOf.
    for (const double amount : a.records.value_or(QList<double>{a.value})) {
        // Ids run on across advances: after a first advance with two records, the next one's first
        // record is 3.
        keys.records.append(++m_lastRecord);
        add("INSERT INTO VELKA_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR,"
            " VALOR_ADIANTAMENTO) VALUES (?, ?, ?)",
            {m_lastRecord, a.title, amount});
    }
    m_advances[a.title] = keys;

    // Two different cases: not allocated queues no cost row, while allocated without an account
    // queues a row whose account is NULL.
    if (a.allocated)
        add("INSERT INTO VELKA_FIN.CUSTO_TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO) VALUES (?, ?)",
            {a.title, a.account ? QVariant(*a.account) : QVariant()});
}

void AdvanceRows::invoice(const Invoice& i)
{
    add("INSERT INTO VELKA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL)"
        " VALUES (?, ?, ?, ?, ?)",
        {i.id, i.number, day(i.issued), day(i.entered), i.total});
}

void AdvanceRows::instalment(int invoice, int advance, double paid)
{
    // Called only for its check: it raises if the advance was not given. The invoice is not
    // checked.
    keysOf(advance);
    add("INSERT INTO VELKA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, PARCELA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO)"
        " VALUES (?, ?, ?, ?)",
        {invoice, ++m_instalments[invoice], advance, paid});
}

// Queues the other title, its transaction, and the payment that ties both to the advance. A title
// of 500 with 300 paid by the advance holds 500 in VALOR and 300 in VALOR_PAGO; the two are not
// compared.
void AdvanceRows::titlePaid(int advance, const PaidTitle& t)
{
    const AdvanceKeys& keys = keysOf(advance);
    add("INSERT INTO VELKA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
        " ORIGEM, DATA_EMISSAO, DATA_BAIXA, VALOR) VALUES (?, ?, ?, ?, 'N', ?, ?, ?)",
        {t.title, keys.company, keys.supplier, QStringLiteral("DUP-%1").arg(t.title), day(t.date), day(t.date), t.value});
    if (t.allocated)
        add("INSERT INTO VELKA_FIN.CUSTO_TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO) VALUES (?, 100)",
            {t.title});
    // Raised once, before both inserts, because the payment must carry the id of the transaction
    // queued just before it.
    ++m_lastTransaction;
    add("INSERT INTO VELKA_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA)"
        " VALUES (?, ?, ?)",
        {m_lastTransaction, t.title, day(t.date)});
    add("INSERT INTO VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_ADIANTAMENTO, SEQUENCIAL_TITULO_PAGAR,"
        " ID_TRANSACAO_TITULO_PAGAR, VALOR_PAGO) VALUES (?, ?, ?, ?)",
        {advance, t.title, m_lastTransaction, t.paid});
}

void AdvanceRows::reimbursement(int advance, const Reimbursement& r)
{
    // Looked up first, so that a wrong advance or record raises before any row of the
    // reimbursement is queued.
    const int record = recordOf(advance, r.record);
    add("INSERT INTO VELKA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_EMISSAO, VALOR,"
        " CODIGO_INDICE, VALOR_FECHAMENTO_CAMBIO) VALUES (?, ?, ?, ?, ?, ?)",
        {r.receivable, QStringLiteral("RC-%1").arg(r.receivable), day(r.issued), r.value, r.currency, r.closingRate});
    add("INSERT INTO VELKA_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER)"
        " VALUES (?, ?)",
        {record, r.receivable});
    // A receipt needs a date; an amount without one is ignored. With a date, a value of 300 gives
    // a receipt of 300, or of 120 if that was the amount given.
    if (r.receivedOn.isValid())
        add("INSERT INTO VELKA_FIN.RECEBIMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, DATA, VALOR) VALUES (?, ?, ?)",
            {r.receivable, day(r.receivedOn), r.received.value_or(r.value)});
}

// The title is not looked up among the advances, so it can also be one made by titlePaid.
void AdvanceRows::occurrence(int title, int kind, const QString& note, const QString& complement)
{
    add("INSERT INTO VELKA_FIN.HISTORICO_OCORRENCIA (SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR, OBSERVACAO, COMPLEMENTO)"
        " VALUES (?, ?, ?, ?)",
        {title, kind, note, complement});
}

void AdvanceRows::travel(int advance, int record)
{
    add("INSERT INTO VELKA_VEN.ADIANTAMENTO_VIAGEM (ID_ADIANTAMENTO_FORNECEDOR) VALUES (?)",
        {recordOf(advance, record)});
}

void AdvanceRows::writeTo(const velka::erp::TestDatabase& database) const
{
    database.write([this](sqlite3* db) {
        // Keyed by the address of the literal, not by its text, so a statement queued many times
        // from one place is prepared once. The map lives inside the callback and is gone before
        // the transaction is committed and the connection closed.
        std::unordered_map<const char*, sql::StatementPtr> prepared;
        for (const Insert& insert : m_inserts) {
            sql::StatementPtr& statement = prepared[insert.statement];
            if (!statement)
                statement = sql::prepare(db, insert.statement);
            sql::Use use(statement.get());
            // SQLite numbers its parameters from 1, the list from 0.
            for (int i = 0; i < insert.values.size(); ++i)
                bind(use, i + 1, insert.values[i]);
            use.run();
        }
    });
}

} // namespace advancetest
