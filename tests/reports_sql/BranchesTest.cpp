// What each kind of settling document contributes to an advance: the per-advance
// sums of the main statement and the document lines of the detail statement.
#include "tests/reports_sql/StatementTesting.h"

#include <optional>

using namespace reports_sql;
using velka::reports::ReportStatement;

namespace {

// Shares its base suite with ReportClassification, whose supplier totals rest on the same amounts,
// such as 300 + 150 reimbursed for advances 111 and 112, so a changed fixture amount touches both
// test classes.
class ReportBranches : public StatementRowsSuite {};

TEST_F(ReportBranches, MainStatementSumsEachKindOfDocument)
{
    // The three figures are the advance's value, the sum compensated and the sum reimbursed. For
    // 141 an instalment settles 100 and the occurrence takes the remaining 600, giving 700. For
    // 152 the instalments' 50 counts and the linked invoice adds nothing on top of it.
    const AdvanceFigures cases[] = {
        {101, "invoice instalment, national currency", 1000, 400, 0},
        {102, "invoice instalment, closing rate 0 converts at the issue-date quotation", 500, 150, 0},
        {103, "invoice instalment, closing rate converts", 400, 100, 0},
        {104, "NULL closing rate: the issue-date quotation converts every document", 500, 100, 0},
        {111, "reimbursement, national currency", 800, 0, 300},
        {112, "reimbursement, foreign currency, only the received part", 800, 0, 150},
        {121, "other title paid with the advance", 500, 350, 0},
        {141, "occurrence settles what instalments and compensation leave", 700, 700, 0},
        {151, "invoice linked to the advance settles the smaller amount", 300, 300, 0},
        {152, "linked invoice with instalments counts the instalments only", 200, 50, 0},
        {161, "no document: the advance alone", 250, 0, 0},
        {163, "reimbursed advance carries its payments on its own row", 900, 200, 100},
    };
    // One run serves every case, so the filters have to admit both classes: 141 and 151 are fully
    // settled, the others still have a balance.
    const Rows rows = runStatement(ReportStatement::Relatorio, marchFilters());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chave << ": " << c.rule);
        expectFigures(rows, c);
    }
}

// One expected line of the detail statement. An advance's own line has no settled amount unless
// payments are carried on it, as for 163.
struct DocumentLine {
    const char* doc;
    const char* tipo;
    double compensado;
    double resarcido;
    // The document's own amount, which can exceed what it settles: the invoice of 151 is worth 450
    // but settles 300. Empty means the column must be NULL, as for an occurrence.
    std::optional<double> valorDoc;
    QDate dataDoc;
    // What is left of the advance after this line: for 163, 900 - 200 = 700, then 700 - 100 = 600.
    double saldo;
};

struct AdvanceDocuments {
    int chave;
    const char* rule;
    std::vector<DocumentLine> lines; // in the statement's order
};

// Each document line with its running balance; lines come from the highest
// remaining balance to the lowest, which is the order they were dated in.
TEST_F(ReportBranches, DetailStatementListsDocumentsWithRunningBalance)
{
    // The balance starts from the advance's value even when the advance has no line of its own:
    // 103 opens at 400 - 100 = 300 and 121 at 500 - 350 = 150.
    const AdvanceDocuments cases[] = {
        {101, "instalment after the advance's own line",
         {{"TIT - AD-101", "N", 0, 0, 1000, {2024, 3, 5}, 1000},
          {"NF - 9001", "N", 400, 0, 600, {2024, 3, 10}, 600}}},
        {102, "foreign currency: amounts converted at the issue-date quotation",
         {{"TIT - AD-102", "N", 0, 0, 500, {2024, 3, 6}, 500},
          {"NF - 9002", "N", 150, 0, 250, {2024, 3, 12}, 350}}},
        {103, "no advance record: no line of its own",
         {{"NF - 9003", "N", 100, 0, 160, {2024, 3, 13}, 300}}},
        {104, "NULL closing rate: converted at the issue-date quotation, as a rate of 0",
         {{"TIT - AD-104", "N", 0, 0, 500, {2024, 3, 8}, 500},
          {"NF - 9004", "N", 100, 0, 300, {2024, 3, 14}, 400}}},
        {111, "reimbursement line, type R, dated by the receivable's issue",
         {{"TIT - AD-111", "N", 0, 0, 800, {2024, 3, 7}, 800},
          {"TIT - RC-601", "R", 0, 300, 300, {2024, 3, 15}, 500}}},
        {112, "foreign reimbursement: received part at the receivable's quotation",
         {{"TIT - AD-112", "N", 0, 0, 800, {2024, 3, 8}, 800},
          {"TIT - RC-602", "R", 0, 150, 250, {2024, 3, 16}, 650}}},
        {121, "title paid with the advance, dated by the payment transaction",
         {{"TIT.AD DUP-921", "N", 350, 0, 350, {2024, 3, 18}, 150}}},
        {141, "occurrence caption cut to 30 characters, dated by its complement",
         {{"TIT - AD-141", "N", 0, 0, 700, {2024, 3, 9}, 700},
          {"NF - 9041", "N", 100, 0, 100, {2024, 3, 11}, 600},
          {"OCR-ACERTO DO ADIANTAMENTO 141 COM", "N", 600, 0, std::nullopt, {2024, 3, 25}, 0}}},
        {151, "linked invoice dated by its entry",
         {{"TIT - AD-151", "N", 0, 0, 300, {2024, 3, 10}, 300},
          {"NF - 9051", "N", 300, 0, 450, {2024, 3, 14}, 0}}},
        {163, "payments of a reimbursed advance on its own line",
         {{"TIT - AD-163", "N", 200, 0, 900, {2024, 3, 13}, 700},
          {"TIT - RC-663", "R", 0, 100, 100, {2024, 3, 24}, 600}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chave << ": " << c.rule);
        const Rows rows = runDetail(c.chave, marchFilters());
        // Fatal on purpose, because the loop below indexes the expected lines by the row's
        // position. A mismatch ends the whole test, so later cases are not run.
        ASSERT_EQ(rows.size(), c.lines.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "line " << i + 1);
            const Row& row = rows[i];
            const DocumentLine& want = c.lines[i];
            EXPECT_EQ(row.value("DOC").toString(), QString::fromLatin1(want.doc));
            EXPECT_EQ(row.value("TIPO").toString(), QString::fromLatin1(want.tipo));
            EXPECT_NEAR(num(row, "COMPENSADO"), want.compensado, 1e-9);
            EXPECT_NEAR(num(row, "RESARCIDO"), want.resarcido, 1e-9);
            // A NULL needs its own check, since num fails the test on one.
            if (want.valorDoc)
                EXPECT_NEAR(num(row, "VALOR_DOC"), *want.valorDoc, 1e-9);
            else
                EXPECT_TRUE(isNull(row, "VALOR_DOC"));
            EXPECT_EQ(dateOf(row, "DATA_DOC"), want.dataDoc);
            EXPECT_NEAR(num(row, "SALDO"), want.saldo, 1e-9);
            EXPECT_EQ(row.value("CHAVE").toInt(), c.chave);
        }
    }
}

// The detail's totals count every document of the advance; the main statement's
// the same documents when all are dated before the base date.
TEST_F(ReportBranches, DetailTotalsMatchTheMainStatementWhenAllDocumentsCount)
{
    const Rows main = runStatement(ReportStatement::Relatorio, marchFilters());
    // These four cover an instalment, a reimbursement, an instalment with an occurrence, and
    // payments together with a reimbursement.
    for (int chave : {101, 111, 141, 163}) {
        SCOPED_TRACE(chave);
        const Row advance = onlyRowOf(main, chave);
        const Rows lines = runDetail(chave, marchFilters());
        // Without this an empty detail would pass, as the loop would compare nothing.
        ASSERT_FALSE(lines.empty());
        // The totals are repeated on each line and describe the whole advance, so every line is
        // held to the same main row: both lines of 111 must show 300 reimbursed, although only the
        // second one carries it.
        for (const Row& line : lines) {
            EXPECT_NEAR(num(line, "T_COMPENSADO"), num(advance, "T_COMPENSADO"), 1e-9);
            EXPECT_NEAR(num(line, "T_RESARCIDO"), num(advance, "T_RESARCIDO"), 1e-9);
            EXPECT_NEAR(num(line, "VALOR_ADIANTAMENTO"), num(advance, "VALOR_ADIANTAMENTO"), 1e-9);
        }
    }
}

} // namespace
