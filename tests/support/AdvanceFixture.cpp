#include "tests/support/AdvanceFixture.h"

#include "datamodule/DatabaseName.h"
#include "erp/ErpDriver.h"
#include "platform/db/TDatabase.h"

namespace advancetest {

AdvanceRows reportRows()
{
    AdvanceRows rows;
    rows.company(1, "EMPRESA UM");
    rows.company(2, "EMPRESA DOIS");

    rows.account(100, "ADIANTAMENTOS");
    rows.account(200, "CONTA DESATIVADA", /*active*/ false);
    rows.account(300, "SOMENTE CONTABIL", /*active*/ true, /*finance*/ false);

    rows.supplier({.code = 10, .name = "MERCURIO LTDA", .tradeName = "MERCURIO", .taxId = "10"});
    rows.supplier({.code = 20, .name = "ATLAS SA", .tradeName = "ATLAS", .taxId = "20"});
    rows.supplier({.code = 30, .name = "ZENITE ME", .tradeName = "ZENITE", .taxId = "30"});

    rows.advance({.title = 101, .supplier = 10, .issued = {2024, 3, 5}, .value = 1000});
    rows.invoice({.id = 501, .number = 9001, .issued = {2024, 3, 8}, .entered = {2024, 3, 10}, .total = 600});
    rows.instalment(501, 101, 400);

    rows.advance({.title = 102, .supplier = 10, .issued = {2024, 3, 6}, .value = 500});
    rows.reimbursement(102, {.receivable = 602, .issued = {2024, 3, 15}, .value = 300, .receivedOn = {2024, 3, 20}});

    rows.advance({.title = 103, .supplier = 10, .issued = {2024, 3, 7}, .value = 200});
    rows.invoice({.id = 503, .number = 9003, .issued = {2024, 3, 11}, .entered = {2024, 3, 12}, .total = 100});
    rows.instalment(503, 103, 100);

    rows.advance({.title = 111, .supplier = 20, .issued = {2024, 3, 8}, .value = 500});
    rows.invoice({.id = 511, .number = 9111, .issued = {2024, 3, 16}, .entered = {2024, 3, 18}, .total = 700});
    rows.instalment(511, 111, 700);

    rows.advance({.title = 121, .supplier = 30, .issued = {2024, 3, 9}, .value = 250});

    rows.advance({.title = 201, .supplier = 10, .issued = {2024, 3, 17}, .value = 2000, .company = 2});
    return rows;
}

// Period of every listed advance: March 2024. Base date of the tests: 30/04/2024.
// Company 1 and 2 are permitted to the test user, company 3 is not. Index 2 is a
// foreign currency quoted 5.0 from January on. Occurrence 7 records an advance
// settlement in company 1. Every advance has a cost row on account 100 unless told.
AdvanceRows statementRows()
{
    AdvanceRows rows;
    rows.company(1, "EMPRESA UM");
    rows.company(2, "EMPRESA DOIS");
    rows.company(3, "EMPRESA TRES");

    rows.currency(2, "DOLAR", {2024, 1, 1}, 5.0);
    rows.occurrenceKind(7, "ACERTO DE ADIANTAMENTO");
    rows.occurrenceKind(8, "OUTRA");
    rows.settlementOccurrence(1, 7);

    rows.account(100, "ADIANTAMENTOS");
    rows.account(200, "DESPESAS");

    // 10, 20 and 30 form a network: 20 shares 10's head office, 30 shares 10's tax
    // id. 40 has neither. Alphabetical order differs from the numeric one.
    rows.supplier({.code = 10, .name = "MERCURIO LTDA", .taxId = "10", .headOffice = "M1"});
    rows.supplier({.code = 20, .name = "ATLAS SA", .taxId = "20", .headOffice = "M1"});
    rows.supplier({.code = 30, .name = "ZENITE ME", .taxId = "10"});
    rows.supplier({.code = 40, .name = "BORA COMERCIO"});
    rows.supplier({.code = 50, .name = "CENTAURO SA", .taxId = "50"});
    rows.supplier({.code = 60, .name = "NULO ME", .taxId = "60"});

    // 101: invoice instalment, national currency. 1000 advanced, 400 of invoice 9001 paid.
    rows.advance({.title = 101, .supplier = 10, .issued = {2024, 3, 5}, .value = 1000});
    rows.invoice({.id = 501, .number = 9001, .issued = {2024, 3, 8}, .entered = {2024, 3, 10}, .total = 600});
    rows.instalment(501, 101, 400);

    // 102: invoice instalment, foreign currency, closing rate 0: the quotation of the
    // issue date (5.0) converts. 100 advanced (500), 30 of invoice 9002 paid (150).
    rows.advance({.title = 102, .supplier = 10, .issued = {2024, 3, 6}, .value = 100, .currency = 2, .closingRate = 0.0});
    rows.invoice({.id = 502, .number = 9002, .issued = {2024, 3, 11}, .entered = {2024, 3, 12}, .total = 50});
    rows.instalment(502, 102, 30);

    // 103: invoice instalment, foreign currency, closing rate 4.0. 100 advanced (400),
    // 25 paid (100). No advance record, so the advance has no row of its own.
    rows.advance({.title = 103, .supplier = 10, .issued = {2024, 3, 7}, .value = 100, .currency = 2,
                  .closingRate = 4.0, .records = QList<double>{}});
    rows.invoice({.id = 503, .number = 9003, .issued = {2024, 3, 12}, .entered = {2024, 3, 13}, .total = 40});
    rows.instalment(503, 103, 25);

    // 104: foreign currency with a NULL closing rate: read as a rate of 0, so the
    // quotation of the issue date (5.0) converts the advance (500) and the instalment (100).
    rows.advance({.title = 104, .supplier = 10, .issued = {2024, 3, 8}, .value = 100, .currency = 2,
                  .closingRate = std::nullopt});
    rows.invoice({.id = 504, .number = 9004, .issued = {2024, 3, 13}, .entered = {2024, 3, 14}, .total = 60});
    rows.instalment(504, 104, 20);

    // 111: reimbursement in national currency: receivable RC-601 of 300, received in full.
    rows.advance({.title = 111, .supplier = 20, .issued = {2024, 3, 7}, .value = 800});
    rows.reimbursement(111, {.receivable = 601, .issued = {2024, 3, 15}, .value = 300, .receivedOn = {2024, 3, 20}});

    // 112: reimbursement in foreign currency. Advance 200 at closing rate 4.0 (800);
    // receivable RC-602 of 50 at rate 0, so at the 5.0 quotation (250), 30 received:
    // reimbursed 50*5 - 20*5 = 150.
    rows.advance({.title = 112, .supplier = 20, .issued = {2024, 3, 8}, .value = 200, .currency = 2, .closingRate = 4.0});
    rows.reimbursement(112, {.receivable = 602, .issued = {2024, 3, 16}, .value = 50, .receivedOn = {2024, 3, 20},
                             .received = 30, .currency = 2, .closingRate = 0});

    // 121: another payable title (DUP-921, 350) paid with the advance. DUP-921 itself
    // is no advance (origin 'N') although it has a cost row and a payment in March.
    rows.advance({.title = 121, .supplier = 30, .issued = {2024, 3, 8}, .value = 500});
    rows.titlePaid(121, {.title = 921, .date = {2024, 3, 18}, .value = 350, .paid = 350, .allocated = true});

    // 131: settled to the cent by two titles, 0.01 + 40.05 against 40.06; the binary
    // sum falls short of 40.06.
    rows.advance({.title = 131, .supplier = 30, .issued = {2024, 3, 9}, .value = 40.06});
    rows.titlePaid(131, {.title = 931, .date = {2024, 3, 19}, .value = 0.01, .paid = 0.01});
    rows.titlePaid(131, {.title = 932, .date = {2024, 3, 20}, .value = 40.05, .paid = 40.05});

    // 132: settled to the cent by two instalments, 0.10 + 0.20 against 0.30; the binary
    // sum overshoots 0.30, so without cents the advance would also get a row of its own.
    rows.advance({.title = 132, .supplier = 30, .issued = {2024, 3, 10}, .value = 0.30});
    rows.invoice({.id = 532, .number = 9032, .issued = {2024, 3, 20}, .entered = {2024, 3, 21}, .total = 0.30});
    rows.instalment(532, 132, 0.10);
    rows.instalment(532, 132, 0.20);

    // 133: an instalment of 0.10 plus a title of 0.20 paid with the advance, against
    // 0.30: the title's row must survive the "not beyond the advance" test at the cent.
    rows.advance({.title = 133, .supplier = 30, .issued = {2024, 3, 11}, .value = 0.30});
    rows.invoice({.id = 533, .number = 9033, .issued = {2024, 3, 21}, .entered = {2024, 3, 22}, .total = 0.10});
    rows.instalment(533, 133, 0.10);
    rows.titlePaid(133, {.title = 933, .date = {2024, 3, 23}, .value = 0.20, .paid = 0.20});

    // 141: settlement occurrence: 700 advanced, 100 paid on invoice 9041, the occurrence
    // settles the remaining 600. An occurrence of another kind is ignored.
    rows.advance({.title = 141, .supplier = 50, .issued = {2024, 3, 9}, .value = 700});
    rows.invoice({.id = 541, .number = 9041, .issued = {2024, 3, 10}, .entered = {2024, 3, 11}, .total = 100});
    rows.instalment(541, 141, 100);
    rows.occurrence(141, 7, "ACERTO DO ADIANTAMENTO 141 COM O FORNECEDOR", "25/03/2024.");
    rows.occurrence(141, 8, "OUTRA OCORRENCIA", "01/03/2024");

    // 151: one invoice linked to the advance itself (9051 of 450 against 300 advanced):
    // settles the smaller of the two; issue date 13/03, entry date 14/03.
    rows.advance({.title = 151, .supplier = 50, .issued = {2024, 3, 10}, .value = 300, .linkedInvoice = 551});
    rows.invoice({.id = 551, .number = 9051, .issued = {2024, 3, 13}, .entered = {2024, 3, 14}, .total = 450});

    // 152: a linked invoice that also has instalments paid by the advance: only the
    // instalment (50) counts, not the invoice as a whole.
    rows.advance({.title = 152, .supplier = 50, .issued = {2024, 3, 10}, .value = 200, .linkedInvoice = 552});
    rows.invoice({.id = 552, .number = 9052, .issued = {2024, 3, 13}, .entered = {2024, 3, 14}, .total = 200});
    rows.instalment(552, 152, 50);

    // 161: no document at all: only the advance's own row, dated by its issue (01/03).
    rows.advance({.title = 161, .supplier = 50, .issued = {2024, 3, 1}, .value = 250, .paid = {2024, 3, 12}});

    // 163: reimbursed advance also used to pay a title (200): the payment is carried by
    // the advance's own row, since titles paid with reimbursed advances are not listed
    // one by one; RC-663 gave back 100.
    rows.advance({.title = 163, .supplier = 50, .issued = {2024, 3, 13}, .value = 900});
    rows.titlePaid(163, {.title = 963, .date = {2024, 3, 23}, .value = 200, .paid = 200});
    rows.reimbursement(163, {.receivable = 663, .issued = {2024, 3, 24}, .value = 100, .receivedOn = {2024, 3, 25}});

    // 171: settled in full by an invoice that entered on 10/05, after the base date.
    rows.advance({.title = 171, .supplier = 50, .issued = {2024, 3, 14}, .value = 600});
    rows.invoice({.id = 571, .number = 9071, .issued = {2024, 5, 8}, .entered = {2024, 5, 10}, .total = 600});
    rows.instalment(571, 171, 600);

    // 172: paid on 02/04, after the period. 173: paid on 31/03, the period's last day.
    rows.advance({.title = 172, .supplier = 50, .issued = {2024, 4, 2}, .value = 100});
    rows.advance({.title = 173, .supplier = 50, .issued = {2024, 3, 31}, .value = 100});

    // 181: travel advance with an instalment; 182: travel advance with a reimbursement.
    rows.advance({.title = 181, .supplier = 50, .issued = {2024, 3, 15}, .value = 100});
    rows.travel(181);
    rows.invoice({.id = 581, .number = 9081, .issued = {2024, 3, 16}, .entered = {2024, 3, 16}, .total = 50});
    rows.instalment(581, 181, 50);
    rows.advance({.title = 182, .supplier = 50, .issued = {2024, 3, 15}, .value = 100});
    rows.travel(182);
    rows.reimbursement(182, {.receivable = 682, .issued = {2024, 3, 16}, .value = 100});

    // 191: no cost allocation (an instalment paid, still never listed).
    rows.advance({.title = 191, .supplier = 50, .issued = {2024, 3, 15}, .value = 100, .allocated = false});
    rows.invoice({.id = 591, .number = 9091, .issued = {2024, 3, 16}, .entered = {2024, 3, 16}, .total = 50});
    rows.instalment(591, 191, 50);

    // 192: cost allocated to account 200 only.
    rows.advance({.title = 192, .supplier = 50, .issued = {2024, 3, 16}, .value = 100, .account = 200});

    // 193: a cost row without an account, settled by an occurrence. Documents whose
    // account test needs a known account drop out; the occurrence stays.
    rows.advance({.title = 193, .supplier = 50, .issued = {2024, 3, 16}, .value = 100, .account = std::nullopt});
    rows.occurrence(193, 7, "ACERTO 193", "20/03/2024");

    // 194: rejected advance.
    rows.advance({.title = 194, .supplier = 50, .issued = {2024, 3, 16}, .value = 100, .rejected = true});

    // 201: supplier 10 in company 2. 202: supplier 10 in company 3, not permitted.
    rows.advance({.title = 201, .supplier = 10, .issued = {2024, 3, 17}, .value = 2000, .company = 2});
    rows.advance({.title = 202, .supplier = 10, .issued = {2024, 3, 17}, .value = 100, .company = 3});

    // 211: supplier 40, who has neither tax id nor head office.
    rows.advance({.title = 211, .supplier = 40, .issued = {2024, 3, 18}, .value = 100});

    // 221: supplier 60's only advance has value 0 (closed by an occurrence of 0).
    rows.advance({.title = 221, .supplier = 60, .issued = {2024, 3, 19}, .value = 0});
    rows.occurrence(221, 7, "ZERO", "19/03/2024");
    return rows;
}

velka::reports::ReportFilters marchFilters()
{
    velka::reports::ReportFilters filters;
    filters.dataInicial = QDate(2024, 3, 1);
    filters.dataFinal = QDate(2024, 3, 31);
    filters.dataBase = QDate(2024, 4, 30);
    filters.pendentes = true;
    filters.compensados = true;
    return filters;
}

std::unique_ptr<velka::erp::TestDatabase> advanceDatabase(const AdvanceRows& rows)
{
    velka::erp::registerErpDriver();
    velka::erp::TestDatabaseOptions options;
    options.companies = {1, 2};
    auto database = std::make_unique<velka::erp::TestDatabase>(options);
    rows.writeTo(*database);
    return database;
}

std::unique_ptr<velka::erp::TestDatabase> AdvanceSuite::s_fixture;
std::unique_ptr<velka::db::TDatabase> AdvanceSuite::s_database;

void AdvanceSuite::setUpSuite(const AdvanceRows& rows, bool openDataBase)
{
    s_fixture = advanceDatabase(rows);
    if (openDataBase)
        s_database = s_fixture->openDatabase(velka::kDataBaseName);
}

void AdvanceSuite::TearDownTestSuite()
{
    s_database.reset();
    s_fixture.reset();
}

velka::erp::TestDatabase& AdvanceSuite::fixture()
{
    return *s_fixture;
}

} // namespace advancetest
