// The spreadsheet writer: what a saved workbook holds when read back, and how a
// save replaces the target only once the file is complete.
#include "XlsxReader.h"

#include "platform/core/Exceptions.h"
#include "platform/xlsx/WorkbookCheck.h"
#include "platform/xlsx/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace velka;
using namespace velka::xlsx;
using velka::xlsx::test::ReadCell;
using velka::xlsx::test::readWorkbook;

namespace {

// A regular file's bytes; anything else (a link to a device, say) is named, not read.
QString contents(const QString& path)
{
    // QFileInfo::isFile() follows links, so a link to a regular file would pass it; the separate
    // isSymLink() test is what keeps links out.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return QStringLiteral("not a regular file");
    QFile f(path);
    // At most 1 MiB is read, enough for the short texts compared here. A file that cannot be
    // opened gives a null string, which then fails the comparison with the expected text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.read(1 << 20)) : QString();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // ASSERT_TRUE returns from this helper only, which is why the helper is void. The calling test
    // records the failure but carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QStringList folderEntries(const QString& dir)
{
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // still shows up. Sorting by name makes two listings comparable with ==.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t fileMode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits:
    // 0100640 becomes 0640.
    return st.st_mode & 07777;
}

// Puts a full device where the file library is about to write the workbook.
void fillTheDisk(const QString& outputPath)
{
    // The rest relies on the last part of the path being a descriptor number of this process. For
    // a plain name such as "r.xlsx" toInt() would give 0, and dup2 would then replace standard
    // input.
    ASSERT_TRUE(outputPath.startsWith(QLatin1String("/proc/self/fd/")));
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // For "/proc/self/fd/7" the section is "7". dup2 closes what descriptor 7 referred to and
    // points it at /dev/full, so whatever opens that path afterwards gets a device on which writes
    // fail with "no space left". The first descriptor is then no longer needed.
    ASSERT_GE(::dup2(full, outputPath.section(QLatin1Char('/'), -1).toInt()), 0);
    ::close(full);
}

// Installs both hooks for the length of a scope. The setters return the hook they replace, and
// that one is kept for the destructor. An empty function stands for "no hook", which is what most
// cases pass for at least one of the two.
struct ScopedHooks {
    ScopedHooks(testhooks::RowHook row, testhooks::OutputHook output)
        : previousRow(testhooks::setRowHook(std::move(row))), previousOutput(testhooks::setOutputHook(std::move(output)))
    {
    }
    ~ScopedHooks()
    {
        // The hooks are set through free functions and not on a writer, so one left in place would
        // act on later tests. The destructor restores them even when an assertion or an exception
        // leaves the scope early.
        testhooks::setRowHook(std::move(previousRow));
        testhooks::setOutputHook(std::move(previousOutput));
    }
    testhooks::RowHook previousRow;
    testhooks::OutputHook previousOutput;
};

} // namespace

TEST(XlsxWriter, SavedWorkbookReadsBackWithTypesFormatsAndWidths)
{
    QTemporaryDir dir;
    XlsxWriter writer;
    Worksheet& sheet = writer.sheet(0);
    sheet.setName(QStringLiteral("Relatório"));
    sheet.setNumber(0, 0, 1234.5);
    // Arguments are column first, then row, both 0-based: (1, 0) is read back as B1.
    sheet.setInteger(1, 0, -42);
    sheet.setDateTime(2, 0, 45306.0);    // 15/01/2024
    sheet.setDateTime(3, 0, 45306.5625); // 15/01/2024 13:30
    sheet.setText(4, 0, QStringLiteral("Ação <&> \"x\""));
    sheet.setText(5, 0, QString());      // stays empty
    // Row index 1 gets no cell at all, so this text must come back as A3 and not move up to A2.
    sheet.setText(0, 2, QStringLiteral("after an empty row"));
    sheet.setNumber(1, 2, 1);
    // The same cell is written twice while its row is still being filled. The later call wins and
    // also changes the type: B3 comes back as text, with no trace of the number 1.
    sheet.setText(1, 2, QStringLiteral("overwritten"));
    sheet.setColumnWidth(4, 20);
    Worksheet& second = writer.addSheet();
    second.setNumber(0, 0, 7);
    // A worksheet without a single cell must still be saved, and it is found again as
    // book.sheets[2].
    writer.addSheet();

    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    writer.saveAs(path);

    const auto book = readWorkbook(path);
    // Only the first worksheet was named. The others show the default name, "Planilha" followed by
    // their 1-based position.
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("Relatório"), QStringLiteral("Planilha2"), QStringLiteral("Planilha3")}));
    const auto& s = book.sheets[0];

    struct Expect {
        const char* ref;
        ReadCell::Type type;
        double number;
        QString text;
        QString format;
    };
    // This list must hold each cell of the first worksheet, because its size is compared with the
    // number of cells read. A cell added above needs a line here as well.
    const Expect expected[] = {
        {"A1", ReadCell::Type::Number, 1234.5, {}, QStringLiteral("General")},
        {"B1", ReadCell::Type::Number, -42, {}, QStringLiteral("General")},
        {"C1", ReadCell::Type::Number, 45306.0, {}, QStringLiteral("dd/mm/yyyy")},
        {"D1", ReadCell::Type::Number, 45306.5625, {}, QStringLiteral("dd/mm/yyyy hh:mm:ss")},
        {"E1", ReadCell::Type::Text, 0, QStringLiteral("Ação <&> \"x\""), QStringLiteral("General")},
        {"A3", ReadCell::Type::Text, 0, QStringLiteral("after an empty row"), QStringLiteral("General")},
        {"B3", ReadCell::Type::Text, 0, QStringLiteral("overwritten"), QStringLiteral("General")},
    };
    for (const Expect& e : expected) {
        const ReadCell& cell = s.at(QString::fromLatin1(e.ref));
        EXPECT_EQ(cell.type, e.type) << e.ref;
        EXPECT_DOUBLE_EQ(cell.number, e.number) << e.ref;
        EXPECT_EQ(cell.text, e.text) << e.ref;
        EXPECT_EQ(cell.format, e.format) << e.ref;
    }
    // F1 was given an empty text, which must leave no cell behind, not even a blank one.
    EXPECT_FALSE(s.has(QStringLiteral("F1")));
    EXPECT_EQ(s.cells.size(), std::size(expected));
    EXPECT_EQ(s.lastRow, 3);
    ASSERT_TRUE(s.columnWidths.contains(4));
    // The width stored in the file may differ slightly from the one requested, so up to one unit
    // either way is accepted.
    EXPECT_NEAR(s.columnWidths[4], 20, 1.0);
    // Columns whose width was never set must not be listed with some default.
    EXPECT_EQ(s.columnWidths.size(), 1);

    EXPECT_DOUBLE_EQ(book.sheets[1].at(QStringLiteral("A1")).number, 7);
    EXPECT_TRUE(book.sheets[2].cells.isEmpty());
}

TEST(XlsxWriter, SerialDayNumbersSkipTheSpreadsheetsFictitiousLeapDay)
{
    struct Case {
        double value;
        double serial;
    };
    // Spreadsheets count a 29/02/1900 that never existed, as serial 60. Values before it therefore
    // come out one lower (2 gives 1, 60 gives 59), and from 61 on value and serial agree, so no
    // whole day lands on 60. Zero stays 0 instead of becoming -1, and the time fraction is kept.
    const Case cases[] = {
        {0, 0},          // the null date
        {2, 1},          // 01/01/1900
        {60, 59},        // 28/02/1900
        {61, 61},        // 01/03/1900: both count alike from here
        {45306.5, 45306.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(spreadsheetSerial(c.value), c.serial) << c.value;
}

TEST(XlsxWriter, RowsGoInOrderAndTheRowBeingFilledCanBeRewritten)
{
    QTemporaryDir dir;
    XlsxWriter writer;
    Worksheet& sheet = writer.sheet(0);
    sheet.setNumber(0, 0, 1);
    sheet.setText(1, 0, QStringLiteral("gone"));
    sheet.setText(1, 0, QString()); // empties the cell written before
    sheet.setNumber(2, 1, 2);
    // Column 0 is filled after column 2. Within the current row the order of columns is free; only
    // going back to an earlier row is refused.
    sheet.setText(0, 1, QStringLiteral("before it in the row"));
    EXPECT_THROW(sheet.setNumber(5, 0, 3), Exception) << "row 0 went to the file already";
    EXPECT_THROW(sheet.setName(QStringLiteral("Outro")), Exception) << "the workbook has begun";
    // Skipping row index 2 is allowed. The cell is read back as A4, so lastRow is 4 although only
    // three rows hold cells.
    sheet.setNumber(0, 3, 4);

    const QString path = dir.filePath(QStringLiteral("ordem.xlsx"));
    writer.saveAs(path);
    const auto s = readWorkbook(path).sheets.value(0);
    // QMap returns its keys in string order, not in the order of writing, hence C2 after A4. B1 is
    // missing because it was emptied before its row was left.
    EXPECT_EQ(QStringList(s.cells.keys()), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A4"), QStringLiteral("C2")}));
    EXPECT_EQ(s.at(QStringLiteral("A2")).text, QStringLiteral("before it in the row"));
    EXPECT_EQ(s.lastRow, 4);
}

TEST(XlsxWriter, SaveReplacesTheTargetEndsTheWorkbookAndLeavesNothingElseBehind)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("novo.xlsx"));
    const QString existing = dir.filePath(QStringLiteral("velho.xlsx"));
    // The old content is not a workbook, so reading one from this path later proves that the file
    // was replaced as a whole.
    writeFile(existing, "not a workbook");
    ::chmod(QFile::encodeName(existing).constData(), 0640);

    XlsxWriter writer;
    // Row index 1 is written in the first workbook and row index 0 in the second. That is accepted
    // only if saving resets the writer's row position.
    writer.sheet(0).setText(0, 1, QStringLiteral("conteúdo"));
    // Set on the first workbook only. The empty columnWidths of the second one below shows that
    // widths do not carry over.
    writer.sheet(0).setColumnWidth(0, 30);
    writer.saveAs(fresh);
    // The next workbook starts empty, from its first row, and may rename its worksheets again.
    writer.sheet(0).setName(QStringLiteral("Segunda"));
    writer.sheet(0).setText(0, 0, QStringLiteral("segundo"));
    writer.setFileName(existing);
    writer.save();

    EXPECT_EQ(folderEntries(dir.path()), (QStringList{QStringLiteral("novo.xlsx"), QStringLiteral("velho.xlsx")}));
    EXPECT_EQ(readWorkbook(fresh).sheets[0].at(QStringLiteral("A2")).text, QStringLiteral("conteúdo"));
    const auto second = readWorkbook(existing).sheets.value(0);
    EXPECT_EQ(second.name, QStringLiteral("Segunda"));
    EXPECT_EQ(QStringList(second.cells.keys()), QStringList{QStringLiteral("A1")});
    EXPECT_TRUE(second.columnWidths.isEmpty());
    EXPECT_EQ(fileMode(existing), 0640u) << "a replaced file keeps its permissions";
    // umask() can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 the new file must have mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fileMode(fresh), 0666u & ~mask) << "a new file gets the usual permissions, not the temporary file's";
}

TEST(XlsxWriter, FailedSaveKeepsTheEarlierFileAndRemovesItsTemporaryFile)
{
    // The loop below writes row indexes 0 to 4, so failing at index 2 leaves some rows already
    // handled and others still to come.
    const auto throwAtRow2 = [](int sheet, int row) {
        if (sheet == 0 && row == 2)
            throw Exception(QStringLiteral("disk full"));
    };
    struct Case {
        const char* name;
        QString fileName;                 // relative to the folder
        std::function<void(XlsxWriter&)> setUp; // before the rows of worksheet 0
        testhooks::RowHook rowHook;
        testhooks::OutputHook outputHook;
        bool saveAgain = false;           // the failure is caught and the workbook saved anyway
    };
    const Case cases[] = {
        {"fails part-way through the rows", QStringLiteral("r.xlsx"), {}, throwAtRow2, {}},
        {"saved after a row failed", QStringLiteral("r.xlsx"), {}, throwAtRow2, {}, true},
        {"fails on the second worksheet", QStringLiteral("r.xlsx"), [](XlsxWriter& w) { w.addSheet().setNumber(0, 0, 1); },
         [](int sheet, int) {
             if (sheet == 1)
                 throw Exception(QStringLiteral("disk full"));
         },
         {}},
        {"the disk fills while the file is written", QStringLiteral("r.xlsx"), {}, {}, fillTheDisk},
        {"invalid worksheet name", QStringLiteral("r.xlsx"), [](XlsxWriter& w) { w.sheet(0).setName(QStringLiteral("a[b]")); },
         {}, {}},
        {"folder that does not exist", QStringLiteral("missing/r.xlsx"), {}, {}, {}},
        {"target is a folder", QStringLiteral("sub"), {}, {}, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        const QString earlier = QStringLiteral("the earlier file");
        writeFile(dir.filePath(QStringLiteral("r.xlsx")), earlier.toUtf8());
        // Taken once "sub" and r.xlsx exist, so the comparison after the failed save shows a
        // leftover temporary file as well as a lost entry.
        const QStringList before = folderEntries(dir.path());

        XlsxWriter writer;
        // Declared after the writer and so destroyed before it: the earlier hooks are back in
        // place by the time the writer is torn down.
        ScopedHooks hooks(c.rowHook, c.outputHook);
        // The set-up, the rows and the save run as one step. A case passes whichever of them
        // throws, so it does not matter whether a bad worksheet name is refused by setName or only
        // on saving.
        const auto write = [&] {
            // Calling an empty std::function throws std::bad_function_call, so cases without a
            // set-up have to be skipped here.
            if (c.setUp)
                c.setUp(writer);
            for (int r = 0; r < 5; ++r)
                writer.sheet(0).setNumber(0, r, r);
            writer.saveAs(dir.filePath(c.fileName));
        };
        if (c.saveAgain) {
            try {
                write();
            } catch (const Exception&) {
            }
            // Catching the row's error must not make the workbook savable. The writer has to
            // remember the failure, or this save would replace the earlier file with one that
            // lacks rows.
            EXPECT_THROW(writer.saveAs(dir.filePath(c.fileName)), Exception) << c.name;
        } else {
            EXPECT_THROW(write(), Exception) << c.name;
        }
        EXPECT_EQ(contents(dir.filePath(QStringLiteral("r.xlsx"))), earlier) << c.name;
        EXPECT_EQ(folderEntries(dir.path()), before) << c.name;
        // "sub" is the target itself in one case, so a temporary file might have been created
        // inside it. The listing of the outer folder would not show that.
        EXPECT_TRUE(folderEntries(dir.filePath(QStringLiteral("sub"))).isEmpty()) << c.name;
    }
}

TEST(XlsxWriter, WorkbookCheckRefusesADamagedOrIncompleteFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // Large enough that the check reads and inflates the worksheet in several pieces.
    constexpr int kRows = 40000;
    XlsxWriter writer;
    // A fixed seed gives the same rows on each run. The unsigned product wraps at 32 bits, which
    // is well defined, and the varying digits keep the text from compressing to almost nothing.
    quint32 noise = 12345;
    for (int r = 0; r < kRows; ++r) {
        noise = noise * 1103515245u + 12345u;
        writer.sheet(0).setText(0, r, QStringLiteral("linha %1 %2").arg(r).arg(noise));
        writer.sheet(0).setNumber(1, r, noise % 1000);
    }
    writer.saveAs(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();

    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
        // The expected number of rows, one entry per worksheet; this workbook has one.
        std::vector<int> rows;
        bool accepted;
    };
    // The second case leaves the bytes alone and raises the expectation to 40001, so only the row
    // count can refuse it. The others expect the right count and damage the bytes, at one eighth
    // and three quarters of the file or by halving it. Each function works on its own copy, so the
    // good bytes stay intact.
    const Case cases[] = {
        {"the file as written", [](QByteArray b) { return b; }, {kRows}, true},
        {"a worksheet short of rows", [](QByteArray b) { return b; }, {kRows + 1}, false},
        {"cut off before its zip directory", [](QByteArray b) { return b.left(b.size() / 2); }, {kRows}, false},
        {"a byte changed early in the worksheet", [](QByteArray b) { b[b.size() / 8] = static_cast<char>(b[b.size() / 8] ^ 0x5A); return b; },
         {kRows}, false},
        {"a byte changed late in the worksheet", [](QByteArray b) { b[b.size() * 3 / 4] = static_cast<char>(b[b.size() * 3 / 4] ^ 0x01); return b; },
         {kRows}, false},
    };
    for (const Case& c : cases) {
        const QString damaged = dir.filePath(QStringLiteral("damaged.xlsx"));
        writeFile(damaged, c.damage(good));
        const int fd = ::open(QFile::encodeName(damaged).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        bool accepted = true;
        try {
            // The check reads through the open descriptor; the path is passed along so that the
            // error message can name the file, as verified below.
            checkWorkbookFile(fd, c.rows, damaged);
        } catch (const Exception& e) {
            accepted = false;
            EXPECT_TRUE(e.message().contains(damaged)) << c.name;
        }
        ::close(fd);
        EXPECT_EQ(accepted, c.accepted) << c.name;
    }
}

// The check counts a worksheet's rows from its bytes as they are inflated, in
// pieces that may cut a tag anywhere: every cut gives the same answer.
TEST(XlsxWriter, WorksheetRowsAreCountedWhereverThePiecesAreCut)
{
    struct Case {
        const char* name;
        std::string xml;
        int rows;
        bool complete;
    };
    const std::string head = R"(<?xml version="1.0"?><worksheet xmlns="x"><cols><col min="1"/></cols><sheetData>)";
    // The tag <rowBreaks> begins with the same letters as <row>. A scanner that compared only the
    // start of the name would count it as a row.
    const std::string tail = "</sheetData><rowBreaks count=\"1\"><brk id=\"3\"/></rowBreaks></worksheet>";
    // Rows are counted where they end: a self-closing <row/> is one, a second </row> adds another,
    // and a row still open adds none. Completeness is a separate answer, so a file can have a
    // plausible count and still be refused. The escaped &lt;row&gt; in the first case is cell
    // text, not a tag.
    const Case cases[] = {
        {"rows with cells", head + R"(<row r="1" spans="1:2"><c r="A1" t="inlineStr"><is><t>a &lt;row&gt;</t></is></c></row>)"
                                   R"(<row r="2"><c r="B2"><v>2</v></c></row>)" + tail, 2, true},
        {"a row without cells", head + R"(<row r="1" ht="20"/><row r="2"><c r="A2"><v>1</v></c></row>)" + tail, 2, true},
        {"no rows", head + tail, 0, true},
        {"cut off inside a row", head + R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>)", 1, false},
        {"a row cut off where the next begins", head + R"(<row r="1"><c r="A1"><v>1</v><row r="2"></row>)" + tail, 1, false},
        {"a row closed twice", head + R"(<row r="1"></row></row>)" + tail, 2, false},
        {"cut off inside a tag", head + R"(<row r="1"></row><c r=)", 1, false},
    };
    for (const Case& c : cases) {
        // The bounds include 0 and the full size, so an empty first or second piece is covered
        // too.
        for (size_t cut = 0; cut <= c.xml.size(); ++cut) {
            // A scanner carries its state from one feed to the next, so each cut needs a new one.
            WorksheetRowScanner scanner;
            scanner.feed(c.xml.data(), cut);
            scanner.feed(c.xml.data() + cut, c.xml.size() - cut);
            EXPECT_EQ(scanner.rows(), c.rows) << c.name << " cut at " << cut;
            EXPECT_EQ(scanner.complete(), c.complete) << c.name << " cut at " << cut;
        }
        // One byte at a time makes all the cuts at once, so a tag's name is spread over several
        // feeds.
        WorksheetRowScanner byteByByte;
        for (const char ch : c.xml)
            byteByByte.feed(&ch, 1);
        EXPECT_EQ(byteByByte.rows(), c.rows) << c.name;
        EXPECT_EQ(byteByByte.complete(), c.complete) << c.name;
    }
}

TEST(XlsxWriter, SheetNamesStayUniqueAndIndexesAreChecked)
{
    XlsxWriter writer;
    // Differs from the default name "Planilha2" only in case. Names must be unique regardless of
    // case, so the second worksheet has to skip to "Planilha3".
    writer.sheet(0).setName(QStringLiteral("planilha2"));
    EXPECT_EQ(writer.addSheet().name(), QStringLiteral("Planilha3"));
    EXPECT_EQ(writer.sheetCount(), 2);
    // With two worksheets the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(writer.sheet(2), Exception);
    EXPECT_THROW(writer.sheet(-1), Exception);
    EXPECT_THROW(writer.sheet(0).setNumber(-1, 0, 1), Exception);
}
