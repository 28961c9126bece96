// A query's rows in a worksheet: the typed layout of the export dialog (and of
// the command-line export) and the cell-by-cell layout, read back from the file.
#include "QueryFixture.h"
#include "XlsxReader.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/TQuery.h"
#include "platform/xlsx/QueryExport.h"
#include "platform/xlsx/XlsxWriter.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace velka;
using namespace velka::xlsx;
using velka::xlsx::test::ReadCell;
using velka::xlsx::test::ReadSheet;
using velka::xlsx::test::readWorkbook;

namespace {

// One cell as the file should hold it. number and text are both compared whatever the type, so a
// text entry gives number 0 and a number entry gives an empty text.
struct Expect {
    const char* ref;
    ReadCell::Type type;
    double number;
    QString text;
    QString format;
};

// Compares the listed cells only, so tests check absent cells separately with has(). The ASSERT on
// a missing cell leaves just this function: later entries are skipped while the calling test
// carries on.
void expectCells(const ReadSheet& sheet, std::initializer_list<Expect> expected)
{
    for (const Expect& e : expected) {
        ASSERT_TRUE(sheet.has(QString::fromLatin1(e.ref))) << e.ref;
        const ReadCell& cell = sheet.at(QString::fromLatin1(e.ref));
        EXPECT_EQ(cell.type, e.type) << e.ref;
        // The margin is far below one second, which is about 1.2e-5 of a day, so a wrong time of
        // day still fails.
        EXPECT_NEAR(cell.number, e.number, 1e-9) << e.ref;
        EXPECT_EQ(cell.text, e.text) << e.ref;
        EXPECT_EQ(cell.format, e.format) << e.ref;
    }
}

const auto N = ReadCell::Type::Number;
const auto T = ReadCell::Type::Text;
const QString G = QStringLiteral("General");
const QString D = QStringLiteral("dd/mm/yyyy");
const QString DT = QStringLiteral("dd/mm/yyyy hh:mm:ss");

} // namespace

TEST(QueryExport, TypedLayoutWritesLabelsThenCellsTypedByFieldTypeAndNullsAsZeroOrEmpty)
{
    // Declared before the query, so that destruction in reverse order drops the query before the
    // fixture closes its database handle.
    test::QueryFixture fx;
    fx.insertSampleRows();
    auto query = fx.sampleQuery();
    query->Fields(0).setDisplayLabel(QStringLiteral("Valor (R$)"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saida")); // no extension: written as it is
    writeQueryToXlsx(*query, path);
    EXPECT_TRUE(query->Eof()) << "the query is left after its last row";

    const auto book = readWorkbook(path);
    // An ASSERT, because sheets[0] and sheets[1] are indexed below. The export fills the first
    // sheet and leaves the second without cells.
    ASSERT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Relatório"), QStringLiteral("Planilha2")}));
    const ReadSheet& s = book.sheets[0];
    EXPECT_EQ(s.lastRow, 4);
    // Dates are day serials: 2024-01-15 is 45306, and 13:30 adds 13.5 / 24 = 0.5625. 1900-01-01 is
    // 1, but 1900-03-01 is 61 and not 60, because the serial count includes a 29 February 1900. In
    // the date-time column the format follows the value: C2 has a time of day and shows it, while
    // C4 at midnight and the null in C3 get the date format.
    expectCells(s, {
        // header: display label, else field name
        {"A1", T, 0, QStringLiteral("Valor (R$)"), G},
        {"B1", T, 0, QStringLiteral("QTD"), G},
        {"C1", T, 0, QStringLiteral("MOMENTO"), G},
        {"D1", T, 0, QStringLiteral("DIA"), G},
        {"E1", T, 0, QStringLiteral("NOME"), G},
        {"F1", T, 0, QStringLiteral("OBS"), G},
        // float, integer, date-time, date, text, memo
        {"A2", N, 1234.5, {}, G},
        {"B2", N, 7, {}, G},
        {"C2", N, 45306.5625, {}, DT},
        {"D2", N, 45306, {}, D},
        {"E2", T, 0, QStringLiteral("Ação & cia"), G},
        {"F2", T, 0, QStringLiteral("linha 1\nlinha 2"), G},
        // nulls: numbers 0, dates the date-time 0
        {"A3", N, 0, {}, G},
        {"B3", N, 0, {}, G},
        {"C3", N, 0, {}, D},
        {"D3", N, 0, {}, D},
        // early dates, negative numbers, digits kept as text in a text field
        {"A4", N, -0.25, {}, G},
        {"B4", N, -3, {}, G},
        {"C4", N, 1, {}, D},
        {"D4", N, 61, {}, D},
        {"E4", T, 0, QStringLiteral("00123"), G},
    });
    EXPECT_FALSE(s.has(QStringLiteral("E3"))) << "a null text is an empty cell";
    EXPECT_FALSE(s.has(QStringLiteral("F3")));
    EXPECT_TRUE(book.sheets[1].cells.isEmpty());
}

// Fields said to hold money or percentages: the cell holds the value rounded as
// the data outputs write it (0.01 + 40.05 is 40.06, not 40.059999999999995; a
// balance of -0.00000000000000006 is 0) and shows that many decimals.
TEST(QueryExport, MoneyAndPercentFieldsHoldRoundedValuesWithFixedDecimals)
{
    test::QueryFixture fx;
    fx.exec(QStringLiteral("INSERT INTO T (VALOR) VALUES (40.05)"));
    // In doubles 0.3 - (0.1 + 0.2) comes out just below zero, which gives SALDO its tiny negative
    // balance. SHARE is 40.06 / 3 = 13.35333..., to be held with four decimals.
    auto query = fx.query(QStringLiteral("SELECT VALOR + 0.01 AMOUNT, 0.3 - (VALOR * 0 + 0.1 + 0.2) SALDO,"
                                         " (VALOR + 0.01) / 3 SHARE, VALOR + 0.01 OTHER FROM T"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("valores.xlsx"));
    // The kind is chosen by field name; AMOUNT and SALDO match neither name and so become Money.
    writeQueryToXlsx(*query, path, [](const QString& field) {
        return field == QLatin1String("SHARE") ? NumberKind::Percent
             : field == QLatin1String("OTHER") ? NumberKind::Plain
                                                : NumberKind::Money;
    });
    const ReadSheet s = readWorkbook(path).sheets.value(0);
    ASSERT_TRUE(s.has(QStringLiteral("D2")));
    // Compared exactly, since the unrounded sum 40.059999999999995 would pass within a tolerance.
    EXPECT_EQ(s.at(QStringLiteral("A2")).number, 40.06);
    EXPECT_EQ(s.at(QStringLiteral("B2")).number, 0.0);
    // -0.0 equals 0.0, so the comparison above accepts a negative zero; the sign bit shows that
    // rounding left no minus.
    EXPECT_FALSE(std::signbit(s.at(QStringLiteral("B2")).number));
    EXPECT_EQ(s.at(QStringLiteral("C2")).number, 13.3533);
    EXPECT_NEAR(s.at(QStringLiteral("D2")).number, 40.06, 1e-9);
    for (const char* ref : {"A2", "B2"}) {
        const QString format = s.at(QString::fromLatin1(ref)).format;
        // Grouping with two decimals is built-in format 4, which a file may use without spelling
        // out its code; the reader then reports builtin:4. The four-decimal format has no built-in
        // number, so its code must be in the file.
        EXPECT_TRUE(format == QLatin1String("#,##0.00") || format == QLatin1String("builtin:4")) << ref << ' ' << format.toStdString();
    }
    EXPECT_EQ(s.at(QStringLiteral("C2")).format, QStringLiteral("#,##0.0000"));
    EXPECT_EQ(s.at(QStringLiteral("D2")).format, G) << "a plain number keeps the general format";
}

// The table is created but never filled. The typed layout still writes its six headings, so row 1
// is the last row.
TEST(QueryExport, EmptyQueryGivesTheHeaderRowOnly)
{
    test::QueryFixture fx;
    auto query = fx.sampleQuery();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vazio.xlsx"));
    writeQueryToXlsx(*query, path);

    const ReadSheet s = readWorkbook(path).sheets.value(0);
    EXPECT_EQ(s.name, QStringLiteral("Relatório"));
    EXPECT_EQ(s.lastRow, 1);
    EXPECT_EQ(s.cells.size(), 6);
    EXPECT_EQ(s.at(QStringLiteral("F1")).text, QStringLiteral("OBS"));
}

TEST(QueryExport, RepeatedExportsOnOneWriterAddAWorksheetEachAndReplaceTheData)
{
    test::QueryFixture fx;
    fx.insertSampleRows();
    auto full = fx.sampleQuery();
    auto empty = fx.sampleQuery(QStringLiteral("WHERE 1 = 0"));
    QTemporaryDir dir;
    XlsxWriter writer;

    // Each round is begin, rows, save: begin sets the file that save writes. The first round
    // leaves two sheets in the writer, and the second begin adds Planilha3 to them.
    beginQueryExport(writer, dir.filePath(QStringLiteral("a.xlsx")));
    writeQueryRows(*full, writer.sheet(0));
    writer.save();
    beginQueryExport(writer, dir.filePath(QStringLiteral("b.xlsx")));
    writeQueryRows(*empty, writer.sheet(0));
    writer.save();

    // Read after both saves, so two sheets here also show that the second save did not replace
    // a.xlsx.
    EXPECT_EQ(readWorkbook(dir.filePath(QStringLiteral("a.xlsx"))).sheets.size(), 2);
    const auto second = readWorkbook(dir.filePath(QStringLiteral("b.xlsx")));
    EXPECT_EQ(second.sheetNames(),
              (QStringList{QStringLiteral("Relatório"), QStringLiteral("Planilha2"), QStringLiteral("Planilha3")}));
    EXPECT_EQ(second.sheets[0].lastRow, 1) << "rows of the earlier export are gone";
}

TEST(QueryExport, CellByCellLayoutDetectsNumbersAndDatesFromTheTextAndWidensColumns)
{
    test::QueryFixture fx;
    fx.exec(QStringLiteral("CREATE TABLE C (TEXTO VARCHAR(40), VALOR REAL, MOMENTO DATE)"));
    fx.exec(QStringLiteral("INSERT INTO C VALUES ('00123', 2.5, '2024-01-15 13:30:00')"));
    fx.exec(QStringLiteral("INSERT INTO C VALUES ('15/01/2024', 0.1, '2024-01-15 00:00:00')"));
    fx.exec(QStringLiteral("INSERT INTO C VALUES ('12,5', NULL, NULL)"));
    fx.exec(QStringLiteral("INSERT INTO C VALUES ('Fornecedor de teste', -1, NULL)"));
    fx.exec(QStringLiteral("INSERT INTO C VALUES (NULL, 3, NULL)"));
    auto query = fx.query(QStringLiteral("SELECT TEXTO, VALOR, MOMENTO FROM C"));
    query->Fields(1).setDisplayLabel(QStringLiteral("Valor do adiantamento")); // 21 characters

    XlsxWriter writer;
    // A limit of 0 means all columns. No export was begun on this writer, so sheet 0 is there from
    // construction and saveAs supplies the path.
    writeQueryCells(*query, writer.sheet(0), 0);
    EXPECT_TRUE(query->Eof());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.xlsx"));
    writer.saveAs(path);

    const ReadSheet s = readWorkbook(path).sheets.value(0);
    // Text is judged by its content here: '00123' loses its zeros and becomes 123, where the typed
    // layout keeps it as text, and '15/01/2024' becomes the serial 45306.
    expectCells(s, {
        {"A1", T, 0, QStringLiteral("TEXTO"), G},
        {"B1", T, 0, QStringLiteral("Valor do adiantamento"), G},
        {"C1", T, 0, QStringLiteral("MOMENTO"), G},
        {"A2", N, 123, {}, G},              // digits become a number
        {"B2", N, 2.5, {}, G},
        {"C2", N, 45306.5625, {}, DT},
        {"A3", N, 45306, {}, D},            // a date typed as text
        {"B3", N, 0.1, {}, G},              // the field's exact value
        {"C3", N, 45306, {}, D},
        {"A4", N, 12.5, {}, G},             // the library's decimal comma
        {"A5", T, 0, QStringLiteral("Fornecedor de teste"), G},
        {"B5", N, -1, {}, G},
        {"B6", N, 3, {}, G},
    });
    EXPECT_FALSE(s.has(QStringLiteral("B4"))) << "a null is an empty cell";
    EXPECT_FALSE(s.has(QStringLiteral("A6")));
    // The heading plus five records. The last record has a null text and a null date, so B6 alone
    // makes row 6 count.
    EXPECT_EQ(s.lastRow, 6);
    // Headings widen to their length + 3, values to their length + 10, never narrower.
    EXPECT_NEAR(s.columnWidths.value(0), 10 + 10, 1.0); // "15/01/2024"; the longer name later still fits
    // The heading decides this width: 21 + 3 = 24 exceeds the 3 + 10 = 13 that the longest value,
    // 2.5, asks for.
    EXPECT_NEAR(s.columnWidths.value(1), 21 + 3, 1.0);
    EXPECT_NEAR(s.columnWidths.value(2), 19 + 10, 1.0); // "15/01/2024 13:30:00"
}

TEST(QueryExport, CellByCellLayoutLimitsColumnsAndGivesNoHeadingsWithoutRows)
{
    test::QueryFixture fx;
    fx.insertSampleRows();
    QTemporaryDir dir;
    {
        auto query = fx.sampleQuery();
        XlsxWriter writer;
        writeQueryCells(*query, writer.sheet(0), 2);
        writer.saveAs(dir.filePath(QStringLiteral("dois.xlsx")));
        const ReadSheet s = readWorkbook(dir.filePath(QStringLiteral("dois.xlsx"))).sheets.value(0);
        EXPECT_TRUE(s.has(QStringLiteral("B1")));
        // B1 shows that the second of the six fields was written; the loop shows that no cell lies
        // beyond the limit.
        for (const auto& ref : s.cells.keys())
            EXPECT_TRUE(ref.startsWith(QLatin1Char('A')) || ref.startsWith(QLatin1Char('B'))) << ref.toStdString();
    }
    {
        // Without rows the headings are left out too, whereas the typed layout writes them for the
        // same empty result.
        auto query = fx.sampleQuery(QStringLiteral("WHERE 1 = 0"));
        XlsxWriter writer;
        writeQueryCells(*query, writer.sheet(0), 0);
        writer.saveAs(dir.filePath(QStringLiteral("vazio.xlsx")));
        EXPECT_TRUE(readWorkbook(dir.filePath(QStringLiteral("vazio.xlsx"))).sheets.value(0).cells.isEmpty());
    }
}
