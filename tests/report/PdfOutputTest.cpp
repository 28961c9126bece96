// The file devices: PDF written by our writer and by the printer device, read back with poppler's tools.
#include "ReportFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/report/PrinterDevice.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velka::report;
using namespace velka::report::test;

namespace {

// Runs a command line tool and returns what it printed. A tool that can't start, takes over 30
// seconds or exits with an error doesn't throw: its name and error output come back as the text,
// so the caller's check fails and shows the reason.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Supplier 1 has one advance of 100.50; supplier 2 has 13 of 10.00, each with the total 1364.50.
// The fixture's balance is sum less maximum, so supplier 2 gives 130 - 1364.50 = -1234.50, printed
// as "(1.234,50)", and the grand sum is 100.50 + 130 = 230.50. The 14 rows also make the report
// run to the two pages the tests expect.
void fill(GroupedReport& r)
{
    r.addAdvance(1, QStringLiteral("Fornecedor Ácido"), 101, 100.5, 0);
    r.addDoc(101, 60.25, QStringLiteral("Nota fiscal 123 de mercadorias diversas"));
    for (int k = 0; k < 13; ++k) {
        r.addAdvance(2, QStringLiteral("Fornecedor Bétula"), 110 + k, 10, 1364.5);
        r.addDoc(110 + k, 10, QStringLiteral("Fatura %1").arg(k));
    }
}

// Bookmark titles of a PDF written by our writer (its outline dictionaries are not compressed).
QStringList bookmarkTitles(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 turns each byte into one character, so the binary parts of the file pass through
    // without decoding errors and the expression can search all of it.
    const QString raw = QString::fromLatin1(file.readAll());
    QStringList titles;
    // FEFF is the byte order mark in front of a UTF-16 title; only the hex digits after it are
    // captured. Requiring /Parent right after the title limits the matches to outline entries.
    static const QRegularExpression re(QStringLiteral("/Title <FEFF([0-9A-F]*)> /Parent"));
    for (auto it = re.globalMatch(raw); it.hasNext();) {
        const QString hex = it.next().captured(1);
        QString title;
        // Four hex digits make one UTF-16 unit: 00C1 becomes "Á". An incomplete group at the end
        // is dropped.
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            title += QChar(hex.mid(i, 4).toUShort(nullptr, 16));
        titles << title;
    }
    return titles;
}

} // namespace

TEST(PdfOutput, TextFontsPagesAndBookmarks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grouped.pdf"));
    GroupedReport r;
    fill(r);
    r.report->setDeviceType(QStringLiteral("PDFFile"));
    r.report->setTextFileName(path);
    r.report->print();

    // The final "-" sends the text to standard output, where runTool reads it. The long document
    // text is looked for in two pieces below, because the memo wraps it.
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const char* expected : {"Relatório de teste", "Fornecedor Ácido", "Fornecedor Bétula", "Nota fiscal 123 de",
                                 "mercadorias diversas", "(1.234,50)", "1.364,50", "230,50", "TOTAL"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2); // one form feed per page

    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    // The line break after the 2 keeps a count such as 20 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Relatório agrupado"))) << info.toStdString();

    // Every font embedded as a subset (regular and bold faces).
    const QString fonts = runTool(QStringLiteral("pdffonts"), {path});
    // The first two lines of pdffonts are the column titles and a rule, so what remains is one
    // line per font.
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lines.size(), 2) << fonts.toStdString();
    for (const QString& line : lines) {
        EXPECT_TRUE(line.contains(QStringLiteral("LiberationSans"))) << line.toStdString();
        // Three columns in a row must say yes: embedded, subset, and with a Unicode map, which
        // lets the text be searched and copied.
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("yes\\s+yes\\s+yes")))) << line.toStdString();
    }

    // The order shows the nesting: a supplier, then the key of its advance, then the next
    // supplier.
    EXPECT_EQ(bookmarkTitles(path).mid(0, 3),
              (QStringList{QStringLiteral("Fornecedor Ácido"), QStringLiteral("101"), QStringLiteral("Fornecedor Bétula")}));
}

// Covers two failures: a file that can't be created because its folder is missing, and an error
// thrown while the report is already printing.
TEST(PdfOutput, FailureLeavesNoFile)
{
    QTemporaryDir dir;
    GroupedReport r;
    fill(r);
    r.report->setDeviceType(QStringLiteral("PDFFile"));
    r.report->setTextFileName(dir.filePath(QStringLiteral("missing/folder/x.pdf")));
    EXPECT_THROW(r.report->print(), velka::Exception);

    const QString path = dir.filePath(QStringLiteral("partial.pdf"));
    r.report->setTextFileName(path);
    int details = 0;
    r.report->band(QStringLiteral("advance")).setBeforePrint([&] {
        // There are 14 advances, so the tenth is reached with output already under way and more
        // still to come.
        if (++details == 10)
            throw velka::Exception(QStringLiteral("falha no meio"));
    });
    EXPECT_THROW(r.report->print(), velka::Exception);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(PdfOutput, PrinterDevicePrintsThroughTheReplaceablePrinter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // The factory is shared by the whole process and runs later, inside print(), so it holds its
    // own copy of the path. Each call hands over a new printer that writes a PDF instead of
    // reaching a real one.
    PrinterDevice::setPrinterFactory([path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    });
    // Clears the factory in a destructor, so that a failed assertion or an exception can't leave
    // later tests printing to this file.
    struct Restore {
        ~Restore() { PrinterDevice::setPrinterFactory({}); }
    } restore;
    GroupedReport r;
    fill(r);
    r.report->setDeviceType(DeviceType::Printer);
    // Without this a dialog could hold up the run, waiting for a user.
    r.report->setShowPrintDialog(false);
    r.report->print();
    const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Fornecedor Bétula"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(1.234,50)"))) << text.toStdString();
    EXPECT_EQ(runTool(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), true);
}
