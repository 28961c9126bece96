// The accounting inconsistency window: its grid, footer count and header lines.
#include "ErrorsFixture.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/CreateForm.h"
#include "platform/db/Engine.h"
#include "platform/db/QueryTableModel.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include <QHeaderView>
#include <QTableView>

using namespace velka;
using namespace velka::errors;
using namespace velka::errors::testing;

namespace {

// Collects the text of errors that reach the application's handler while it is in scope. The
// handler keeps a pointer to this object, so the destructor has to reset it.
struct ErrorSink {
    QStringList messages;
    ErrorSink()
    {
        Application::instance().setErrorHandler(
            [this](QObject*, const std::exception& e) { messages << exceptionMessage(e); });
    }
    ~ErrorSink() { Application::instance().resetErrorHandler(); }
};

// Fixes the engine's clock for the scope, so that values taken from the current date can be
// compared with constants. The time is copied into the callback.
struct ClockAt {
    explicit ClockAt(const QDateTime& at) { db::Engine::instance().setClock([at] { return at; }); }
    ~ClockAt() { db::Engine::instance().resetClock(); }
};

} // namespace

class InconsistenciaTest : public ErrorsTest {
protected:
    // Writes straight into the recorded table, not the pending one. The recursive part counts from
    // 1 to `count`, so 3 gives the keys 1, 2 and 3 with DOC1 to DOC3, all of company 1 and the
    // same day. The first SELECT yields its row regardless, so a count of 0 still inserts one.
    void addRecorded(int count, const QString& description)
    {
        fixture->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                     "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                     "SELECT 1, '2024-03-05 00:00:00', i, 'NF', 'DOC' || i, '%2' FROM n")
                          .arg(count)
                          .arg(description));
    }
    // Sets the company through a query on "Data_Base", so the connection must be open. The
    // creation test expects 0 to be shown as all companies.
    void setCompany(int company)
    {
        sql(QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(%1); END;").arg(company));
    }
};

TEST_F(InconsistenciaTest, GridShowsTheSixColumnsAndCountsTheRowsInTheFooter)
{
    // 300 characters exceed the 250 that the grid's description keeps, so the cut and the full
    // text can be told apart below.
    const QString longText = QString(300, QLatin1Char('x'));
    addRecorded(1234, longText);
    TF_ProcessarContabilizacaoInconsistencia window;
    window.show();
    QTableView* grid = window.cxGrid1DBTableView1;
    const QHeaderView* header = grid->horizontalHeader();
    QStringList headings;
    QList<int> widths;
    // Walks the columns in the order they are displayed, which may differ from the model's order,
    // and skips hidden ones, since the model has more fields than the grid shows.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        headings << grid->model()->headerData(logical, Qt::Horizontal).toString();
        widths << header->sectionSize(logical);
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                     QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")}));
    // Only the first five widths are fixed values here; the description's width is not compared.
    EXPECT_EQ(widths.mid(0, 5), (QList<int>{76, 74, 69, 126, 146}));
    // The count is written with a point between the thousands, so 1234 rows read 1.234.
    EXPECT_EQ(window.footerText(), QStringLiteral("Total:1.234"));

    // The grid's description is cut at 250 characters; the full text stays in DESCRICAO_ERRO.
    db::TQuery& q = *window.Q_Inconsistencia;
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO")).AsString().size(), 250);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_ERRO")).AsString(), longText);

    // Reopening reads the list again and recounts.
    fixture->exec(QStringLiteral("DELETE FROM VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE > 2"));
    // The delete bypasses the open query, so its rows stay as read until it is opened again. Of
    // the keys 1 to 1234 only 1 and 2 remain.
    q.Close();
    q.Open();
    EXPECT_EQ(window.footerText(), QStringLiteral("Total:2"));
}

TEST_F(InconsistenciaTest, CreationFillsTheCompanyAndPeriodLines)
{
    fixture->exec(QStringLiteral("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Velka Comércio Ltda')"));
    const ClockAt clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    struct Case {
        int company;
        QString expected;
    };
    // Company 0 has no row in EMPRESA and gives the fixed text. Company 1 gives its stored name in
    // capitals, accented letters included: the é of Comércio must become É, which SQLite's
    // built-in upper() would leave alone.
    const Case cases[] = {{0, QStringLiteral("<Todas>")}, {1, QStringLiteral("VELKA COMÉRCIO LTDA")}};
    for (const Case& c : cases) {
        setCompany(c.company);
        // The form comes back as a plain pointer and is released through the application at the
        // end of each round, before the next company is set.
        auto* window = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
        EXPECT_EQ(window->sEmpresaContabil, c.expected);
        EXPECT_EQ(window->sPeriodoContabil, QStringLiteral("05/03/2024 a 05/03/2024"));
        Application::instance().free(window);
    }
}

TEST_F(InconsistenciaTest, FailingCreationQueriesGoToTheErrorHandlerAndCreationGoesOn)
{
    ErrorSink sink;
    setCompany(1);
    // Dropped after the company is set, so that call still works and only the creation's own
    // lookup fails.
    fixture->exec(QStringLiteral("DROP TABLE VELKA_FIS.EMPRESA"));
    auto* window = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
    ASSERT_NE(window, nullptr);
    // A single message although both lines stay empty: the failed company lookup also keeps the
    // period line from being filled, while the list query is opened all the same.
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(window->sEmpresaContabil.isEmpty());
    EXPECT_TRUE(window->sPeriodoContabil.isEmpty());
    EXPECT_TRUE(window->Q_Inconsistencia->Active());
    Application::instance().free(window);
}

namespace {

// Printers made during the scope write PDF files into a temporary folder.
struct PdfPrinters {
    QTemporaryDir dir;
    // Counts the printers made, and so is also the number of the latest PDF.
    int made = 0;
    PdfPrinters()
    {
        // Each printer takes the next number, so the first print goes to print1.pdf and the second
        // to print2.pdf. The callback uses this object, which is why the destructor clears the
        // factory.
        report::PrinterDevice::setPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path(++made));
            return printer;
        });
    }
    ~PdfPrinters() { report::PrinterDevice::setPrinterFactory({}); }
    QString path(int n) const { return dir.filePath(QStringLiteral("print%1.pdf").arg(n)); }
    // The "-" sends the text to standard output, and -layout keeps a label and its value on one
    // line, which the patterns of the test rely on. The result is empty if the program cannot
    // start.
    QString text(int n) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path(n), QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// Sets the report's own clock, which is separate from the engine's. The 7th differs from the rows'
// 5th, so the issue date cannot be mistaken for a row's date.
struct PrintDate {
    PrintDate() { report::Report::setClock([] { return QDateTime(QDate(2024, 3, 7), QTime(9, 0)); }); }
    ~PrintDate() { report::Report::setClock({}); }
};

} // namespace

TEST_F(InconsistenciaTest, PrintsTheListWithTheFullDescriptionAndFreshHeaderLines)
{
    QStringList words;
    // Joined with blanks, the 70 words make 690 characters, well over the grid's 250. Finding
    // palavra70 in the print therefore shows that the full description was used.
    for (int i = 1; i <= 70; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    addRecorded(3, words.join(QLatin1Char(' ')));
    const PdfPrinters printers;
    const PrintDate date;
    TF_ProcessarContabilizacaoInconsistencia window;
    window.Relatorio().setShowPrintDialog(false);
    window.sEmpresaContabil = QStringLiteral("VELKA COMERCIO");
    window.sPeriodoContabil = QStringLiteral("05/03/2024 a 05/03/2024");
    window.B_Imprime->click();
    ASSERT_EQ(printers.made, 1);
    const QString first = printers.text(1);
    for (const char* pattern : {"Relação Inconsistências Contabilização", "Empresa:\\s+VELKA COMERCIO",
                                "Período:\\s+05/03/2024 a 05/03/2024", "Velka - Sistemas Corporativos - RB",
                                "Emissão:\\s+07/03/2024", "Pag\\.:\\s+1\\b", "DOC3", "palavra70"})
        EXPECT_TRUE(first.contains(QRegularExpression(QString::fromUtf8(pattern)))) << pattern << "\n" << qPrintable(first);
    // The trailing blank matters: the period line holds the date twice, but its second one ends
    // the line and is not counted.
    EXPECT_EQ(first.count(QStringLiteral("05/03/2024 ")), 3 + 1); // three rows and the period line
    // The 70-word description wraps over several lines of the memo column.
    EXPECT_GT(first.count(QStringLiteral("palavra")), 70 - 1);
    // Words 1 to 21 make 200 characters with their blanks; finding them unbroken would mean that
    // the column did not wrap.
    EXPECT_FALSE(first.contains(QStringLiteral("palavra1 palavra2 palavra3 palavra4 palavra5 palavra6 palavra7 palavra8 palavra9 palavra10 palavra11 palavra12 palavra13 palavra14 palavra15 palavra16 palavra17 palavra18 palavra19 palavra20 palavra21")));

    // The header lines are set again before each print.
    window.sEmpresaContabil = QStringLiteral("<Todas>");
    // The same window prints again, so a report that kept its first header would still show VELKA
    // COMERCIO here.
    window.B_Imprime->click();
    ASSERT_EQ(printers.made, 2);
    EXPECT_TRUE(printers.text(2).contains(QRegularExpression(QStringLiteral("Empresa:\\s+<Todas>"))));
}
