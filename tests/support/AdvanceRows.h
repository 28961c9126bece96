#pragma once
// The rows of a supplier advance fixture, written the one way every test of the
// report writes them: companies, accounts, suppliers, currencies, advances and
// the documents that settle them, described by what they are and written into a
// fixture database with prepared inserts, in the order they were given.
//
//   AdvanceRows rows;
//   rows.company(1, "EMPRESA UM");
//   rows.account(100, "ADIANTAMENTOS");
//   rows.supplier({.code = 10, .name = "MERCURIO LTDA"});
//   rows.advance({.title = 101, .supplier = 10, .issued = {2024, 3, 5}, .value = 1000});
//   rows.invoice({.id = 501, .number = 9001, .issued = {2024, 3, 8}, .entered = {2024, 3, 10}, .total = 600});
//   rows.instalment(501, 101, 400);
//   rows.writeTo(fixture);
//
// Every advance is a payable title of origin 'A' numbered "AD-<title>", paid on
// its issue date unless told, with one cost row on account 100 and one advance
// record of its whole value unless told. Documents refer to an advance by its
// title, which must have been given before them.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace velka::erp {
class TestDatabase;
}

namespace advancetest {

struct Supplier {
    int code;
    QString name;            // RAZAO_SOCIAL
    QString tradeName = {};  // NOME_FANTASIA; empty: NULL
    QString taxId = {};      // CGC; empty: NULL
    QString headOffice = {}; // CGC_MATRIZ, the head office's tax id; empty: NULL
};

struct Advance {
    int title; // SEQUENCIAL_TITULO_PAGAR, the report's CHAVE
    int supplier;
    QDate issued;
    double value; // in the advance's currency
    int company = 1;
    QDate paid = {};                         // DATA_BAIXA; the issue date unless given
    int currency = 1;                        // CODIGO_INDICE (1: national)
    std::optional<double> closingRate = 0.0; // VALOR_FECHAMENTO_CAMBIO; nullopt: NULL
    int linkedInvoice = 0;                   // an invoice linked to the title itself; 0: none
    bool rejected = false;                   // SITUACAO_APROVACAO 'R'
    bool allocated = true;                   // false: no cost row at all
    std::optional<int> account = 100;        // the cost row's account; nullopt: a row without one
    // The amounts of the advance records: nullopt, one of the title's value; an
    // empty list, none at all.
    std::optional<QList<double>> records = std::nullopt;
};

struct Invoice {
    int id;     // SEQUENCIAL_NOTA_ENTRADA
    int number; // NOTA_ENTRADA
    QDate issued;
    QDate entered;
    double total;
};

// Another payable title (origin 'N', numbered "DUP-<title>", of the advance's
// company and supplier) paid with an advance through a transaction of its date.
struct PaidTitle {
    int title;
    QDate date; // issue, payment and transaction date
    double value;
    double paid;            // the part paid with the advance, in the advance's currency
    bool allocated = false; // a cost row on account 100
};

// A receivable title ("RC-<receivable>") through which the supplier paid one of
// an advance's records back, with at most one receipt.
struct Reimbursement {
    int receivable; // SEQUENCIAL_TITULO_RECEBER
    QDate issued;
    double value; // in the receivable's currency
    QDate receivedOn = {};                   // invalid: nothing received
    std::optional<double> received = {};     // the amount of the receipt; the whole value unless given
    int currency = 1;
    double closingRate = 0;
    int record = 0; // which of the advance's records, in the order given
};

class AdvanceRows {
public:
    void company(int code, const QString& name);
    void account(int code, const QString& description, bool active = true, bool finance = true);
    void supplier(const Supplier& supplier);
    // An index of a foreign currency with one quotation (national currency per unit).
    void currency(int code, const QString& name, const QDate& quotedFrom, double quotation);
    // A quotation of an index from a date on (the national currency's included).
    void quotation(int code, const QDate& quotedFrom, double value);
    // VELKA.CONFIG_VELKA.MOEDA_NACIONAL; nullopt: NULL (not configured).
    void nationalCurrency(std::optional<int> code);
    // A kind of occurrence, and the kind that records an advance settlement in a company.
    void occurrenceKind(int id, const QString& description);
    void settlementOccurrence(int company, int kind);

    void advance(const Advance& advance);
    void invoice(const Invoice& invoice);
    // An instalment of the invoice paid by the advance; instalments of one invoice
    // are numbered 1, 2, ... in the order given.
    void instalment(int invoice, int advance, double paid);
    void titlePaid(int advance, const PaidTitle& title);
    void reimbursement(int advance, const Reimbursement& reimbursement);
    // An occurrence recorded on a payable title; the complement holds a date for settlements.
    void occurrence(int title, int kind, const QString& note, const QString& complement);
    // One of the advance's records is a travel advance.
    void travel(int advance, int record = 0);

    // Writes every row in one transaction.
    void writeTo(const velka::erp::TestDatabase& database) const;

private:
    struct Insert {
        const char* statement;
        QVariantList values; // a null QVariant binds NULL
    };
    struct AdvanceKeys {
        int company;
        int supplier;
        QList<int> records;
    };

    void add(const char* statement, QVariantList values);
    const AdvanceKeys& keysOf(int advance) const;
    int recordOf(int advance, int index) const;

    std::vector<Insert> m_inserts;
    std::map<int, AdvanceKeys> m_advances;
    std::map<int, int> m_instalments; // invoice -> instalments so far
    int m_lastRecord = 0;
    int m_lastTransaction = 0;
};

} // namespace advancetest
