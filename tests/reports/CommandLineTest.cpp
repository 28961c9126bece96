// velka-report, the report from the command line: its options, the runs it
// refuses without writing a file, and its outputs against what the report
// window previews and what the statements return for the same filters.
#include "erp/DemoGenerator.h"
#include "erp/ErpDriver.h"
#include "erp/Settings.h"
#include "forms/CreateForm.h"
#include "erp/ClientSession.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "plugin/SharedObjects.h"
#include "datamodule/U_Datamodule_Library.h"
#include "reports/ReportStatements.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"
#include "reports/tools/ReportCommand.h"
#include "tests/reports/ReportTesting.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StatementRun.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using velka::reports::ReportForm;
using velka::reports::ReportOrder;
namespace cli = velka::reports::cli;

namespace {

using velka::testing::ProgramRun;

ProgramRun runProgram(const QStringList& arguments)
{
    return velka::testing::runProgram(QStringLiteral(VELKA_REPORT_PROGRAM), arguments,
                                      velka::testing::environmentWithoutDisplay());
}

// The text of each page of a PDF file.
QStringList pdfPages(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// --- the command line itself ---

TEST(CommandLineOptions, ParsesEveryFilterAndOutput)
{
    const cli::CommandOptions o = cli::parseCommandLine(
        {"--db", "/d", "--company", "2", "--from", "01/03/2024", "--to", "2024-03-31", "--base-date", "30/04/2024",
         "--supplier", "10", "--account", "100", "--network", "--compensated", "--form", "synthetic", "--order",
         "alphabetical", "--json", "out.json", "--server", "host=db1 port=5433 dbname=erp"});
    EXPECT_EQ(o.databaseDir, QStringLiteral("/d"));
    EXPECT_EQ(o.server, QStringLiteral("host=db1 port=5433 dbname=erp"));
    EXPECT_EQ(o.company, 2.0);
    EXPECT_EQ(o.from, QDate(2024, 3, 1));
    EXPECT_EQ(o.to, QDate(2024, 3, 31));
    EXPECT_EQ(o.baseDate, QDate(2024, 4, 30));
    EXPECT_EQ(o.supplier, 10.0);
    EXPECT_EQ(o.account, 100.0);
    EXPECT_TRUE(o.network);
    EXPECT_FALSE(o.pending);
    EXPECT_TRUE(o.compensated);
    EXPECT_EQ(o.form, ReportForm::Sintetico);
    EXPECT_EQ(o.order, ReportOrder::Alfabetica);
    EXPECT_EQ(o.output, cli::OutputKind::Json);
    EXPECT_EQ(o.outputFile, QStringLiteral("out.json"));

    // The window's defaults: no company or dates given, analytic, numeric.
    const cli::CommandOptions d = cli::parseCommandLine({"--db", "/d", "--pdf", "r.pdf"});
    EXPECT_TRUE(d.server.isEmpty()) << "the settings file's server= (or the folder)";
    EXPECT_FALSE(d.company.has_value());
    EXPECT_FALSE(d.from.has_value());
    EXPECT_EQ(d.form, ReportForm::Analitico);
    EXPECT_EQ(d.order, ReportOrder::Numerica);
    EXPECT_EQ(d.output, cli::OutputKind::Pdf);
    EXPECT_TRUE(cli::parseCommandLine({"--help"}).help);
}

TEST(CommandLineOptions, RefusesMalformedCommandLines)
{
    const QStringList base{"--db", "/d"};
    const struct {
        QStringList arguments;
        const char* mentions;
    } cases[] = {
        {{"--pdf", "r.pdf", "--from", "31/02/2024"}, "not a date"},
        {{"--pdf", "r.pdf", "--to", "2024-3-1"}, "not a date"},
        {{"--pdf", "r.pdf", "--base-date", "ontem"}, "not a date"},
        {{"--pdf", "r.pdf", "--company", "x1"}, "digits"},
        {{"--pdf", "r.pdf", "--supplier", "-5"}, "digits"},
        {{"--pdf", "r.pdf", "--form", "summary"}, "analytic, synthetic or aging"},
        {{"--pdf", "r.pdf", "--order", "random"}, "numeric or alphabetical"},
        {{"--pdf", "r.pdf", "--colour"}, "unknown option"},
        {{"--pdf", "r.pdf", "--csv", "r.csv"}, "exactly one output"},
        {{}, "exactly one output"},
        {{"--pdf"}, "needs a value"},
        {{"--pdf", "r.pdf", "--server", "postgresql://velka:segredo@db1/erp"}, "never goes on a command line"},
        {{"--pdf", "r.pdf", "--server", "host=db1 dbname=erp Password=segredo"}, "never goes on a command line"},
        {{"--pdf", "r.pdf", "--server", "/srv/erp"}, "PostgreSQL address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        try {
            cli::parseCommandLine(base + c.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const cli::UsageError& e) {
            EXPECT_TRUE(e.message.contains(QString::fromLatin1(c.mentions))) << e.message.toStdString();
        }
    }
    EXPECT_THROW(cli::parseCommandLine({"--pdf", "r.pdf"}), cli::UsageError) << "--db is required";
}

// --- runs on the fixture database ---

class CommandLineRun : public advancetest::ReportRowsSuite {
protected:
    QTemporaryDir m_out;
};

TEST_F(CommandLineRun, RefusedRunsWriteNoFile)
{
    const QStringList march{"--from", "01/03/2024", "--to", "31/03/2024", "--base-date", "30/04/2024"};
    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {march + QStringList{"--company", "7"}, cli::ExitRefused, "A empresa 7 não existe ou não é permitida ao usuário."},
        {march + QStringList{"--company", "999999999999999"}, cli::ExitRefused,
         "A empresa 999999999999999 não existe"}, // the whole code, not 1e+15
        {{"--from", "31/03/2024", "--to", "01/03/2024"}, cli::ExitRefused, "A data inicial não pode ser maior que a final!"},
        {march + QStringList{"--account", "999"}, cli::ExitRefused, "Empenho inexistente!!"},
        {march + QStringList{"--account", "200"}, cli::ExitRefused, "Empenho Desativado!!"},
        {march + QStringList{"--account", "300"}, cli::ExitRefused, "Empenho não ativado para Financeiro!!"},
        {{"--from", "2024-02-30"}, cli::ExitUsage, "is not a date"},
    };
    for (const char* output : {"--pdf", "--csv", "--json", "--xlsx"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << output << ' ' << c.arguments.join(' ').toStdString());
            const QString file = m_out.filePath(QStringLiteral("refused.out"));
            const ProgramRun run = runProgram(QStringList{"--db", fixture().path(), QString::fromLatin1(output), file}
                                              + c.arguments);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
}

// The settings file's company is the run's when --company is not given, and it is
// checked as --company is: a company the user may not see is refused, never replaced
// by the user's other companies.
TEST_F(CommandLineRun, SettingsCompanyTheUserMayNotSeeIsRefused)
{
    QFile settings(velka::erp::settingsFilePath(fixture().path()));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray saved = settings.readAll();
    settings.close();
    ASSERT_TRUE(saved.contains("default_company=1\n"));
    const auto rewrite = [&](const QByteArray& text) {
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(text);
        settings.close();
    };
    rewrite(QByteArray(saved).replace("default_company=1\n", "default_company=7\n"));
    const QString file = m_out.filePath(QStringLiteral("default.csv"));
    const ProgramRun run = runProgram({"--db", fixture().path(), "--csv", file, "--from", "01/03/2024", "--to", "31/03/2024"});
    rewrite(saved);
    EXPECT_EQ(run.exitCode, cli::ExitRefused) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8("A empresa 7 não existe ou não é permitida ao usuário."))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(CommandLineRun, WritesTheChosenOutput)
{
    const QStringList march{"--db", fixture().path(), "--from", "2024-03-01", "--to", "31/03/2024",
                            "--base-date", "30/04/2024"};
    const QString pdf = m_out.filePath(QStringLiteral("r.pdf"));
    const ProgramRun pdfRun = runProgram(march + QStringList{"--compensated", "--pending", "--pdf", pdf});
    ASSERT_EQ(pdfRun.exitCode, 0) << pdfRun.err.toStdString();
    EXPECT_EQ(pdfRun.out.trimmed(), pdf) << "the program prints the file it wrote";
    const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
    for (const char* expected : {"Acompanhamento de Adiantamento a Fornecedores - Analítico", "( 1 ) - EMPRESA UM",
                                 "10 - MERCURIO LTDA", "(200,00)", "2.450,00", "950,00", "Usuário: TESTE"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // CSV of the synthetic statement in alphabetical order, pending advances only
    // (neither --pending nor --compensated given).
    const QString csv = m_out.filePath(QStringLiteral("r.csv"));
    const ProgramRun csvRun = runProgram(march + QStringList{"--form", "synthetic", "--order", "alphabetical", "--csv", csv});
    ASSERT_EQ(csvRun.exitCode, 0) << csvRun.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("DESCRICAO_FORNECEDOR,RAZAO_SOCIAL,")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10 - MERCURIO LTDA,MERCURIO LTDA,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("30 - ZENITE ME,ZENITE ME,"))) << lines[2].toStdString();

    // An account that passes its check filters the run and names itself in the captions.
    const QString json = m_out.filePath(QStringLiteral("r.json"));
    const ProgramRun jsonRun = runProgram(march + QStringList{"--account", "100", "--supplier", "30", "--json", json});
    ASSERT_EQ(jsonRun.exitCode, 0) << jsonRun.err.toStdString();
    QFile jsonFile(json);
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(jsonFile.readAll()).object();
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("CONTA_CONTABIL")).toString(), QStringLiteral("( 100 ) - ADIANTAMENTOS"));
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("CHAVE")).toInt(), 121);

    const QString xlsx = m_out.filePath(QStringLiteral("r.xlsx"));
    const ProgramRun xlsxRun = runProgram(march + QStringList{"--xlsx", xlsx});
    ASSERT_EQ(xlsxRun.exitCode, 0) << xlsxRun.err.toStdString();
    QFile workbook(xlsx);
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    EXPECT_TRUE(workbook.read(2) == "PK") << "an xlsx file is a zip archive";
}

// The aging form in every output: one row per supplier and company with its open
// balance and the buckets under their names; the PDF ends with the chart page.
TEST_F(CommandLineRun, AgingFormInEveryOutput)
{
    EXPECT_EQ(cli::parseCommandLine({"--db", "d", "--form", "aging", "--csv", "-"}).form, ReportForm::Aging);
    // Asked for pending and compensated: the aging form counts the pending ones.
    const QStringList march{"--db", fixture().path(), "--from", "2024-03-01", "--to", "31/03/2024",
                            "--base-date", "30/04/2024", "--company", "0", "--form", "aging", "--pending", "--compensated"};
    const QString buckets = QStringLiteral("FAIXA_0_30,FAIXA_31_60,FAIXA_61_90,FAIXA_91_180,FAIXA_181_MAIS");

    const QString csv = m_out.filePath(QStringLiteral("aging.csv"));
    const ProgramRun csvRun = runProgram(march + QStringList{"--csv", csv});
    ASSERT_EQ(csvRun.exitCode, 0) << csvRun.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 10 in companies 1 and 2, 30 in 1; 20's only advance is compensated.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",SALDO_ABERTO,") + buckets)) << lines[0].toStdString();
    // 101: 1.000 - 400, 102: 500 - 300, 103: 200 - 100; paid 54 to 56 days before the base date.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10 - MERCURIO LTDA,10,MERCURIO LTDA,1,")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",900.00,0.00,900.00,0.00,0.00,0.00"))) << lines[1].toStdString();

    const QString json = m_out.filePath(QStringLiteral("aging.json"));
    const ProgramRun jsonRun = runProgram(march + QStringList{"--json", json});
    ASSERT_EQ(jsonRun.exitCode, 0) << jsonRun.err.toStdString();
    QFile jsonFile(json);
    ASSERT_TRUE(jsonFile.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(jsonFile.readAll()).object();
    EXPECT_EQ(root.value(QStringLiteral("report")).toString(), QStringLiteral("aging"));
    EXPECT_FALSE(root.contains(QStringLiteral("documents")));
    EXPECT_FALSE(root.value(QStringLiteral("filters")).toObject().value(QStringLiteral("compensated")).toBool());
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject company2 = rows[1].toObject();
    EXPECT_EQ(company2.value(QStringLiteral("CODIGO_EMPRESA")).toInt(), 2);
    EXPECT_EQ(company2.value(QStringLiteral("FAIXA_31_60")).toDouble(), 2000.0);
    EXPECT_EQ(company2.value(QStringLiteral("SALDO_ABERTO")).toDouble(), 2000.0);
    for (const QString& name : buckets.split(QLatin1Char(',')))
        EXPECT_TRUE(root.value(QStringLiteral("columns")).toArray().contains(name)) << name.toStdString();

    const QString xlsx = m_out.filePath(QStringLiteral("aging.xlsx"));
    const ProgramRun xlsxRun = runProgram(march + QStringList{"--xlsx", xlsx});
    ASSERT_EQ(xlsxRun.exitCode, 0) << xlsxRun.err.toStdString();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The headings are the buckets' names, not the statement's.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>FAIXA_181_MAIS</t>"))) << sheet.left(400).toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("FAIXA_5")));

    const QString pdf = m_out.filePath(QStringLiteral("aging.pdf"));
    const ProgramRun pdfRun = runProgram(march + QStringList{"--pdf", pdf});
    ASSERT_EQ(pdfRun.exitCode, 0) << pdfRun.err.toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2) << "the rows, then the totals and charts on a page of their own";
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Idade dos Saldos")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("31 a 60 dias")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("30 - ZENITE ME")));
    for (const char* expected : {"TOTAL", "3.150,00", "Saldo em aberto por faixa de dias",
                                 "Os dez fornecedores com maior saldo em aberto", "Mais de 180 dias", "10 - MERCURIO LTDA"})
        EXPECT_TRUE(pages[1].contains(QString::fromUtf8(expected))) << expected;
}

// --- the demo database: the command line against the window and the statements ---

class CommandLineDemo : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        velka::erp::registerErpDriver();
        s_dir = new QTemporaryDir; // freed in TearDownTestSuite
        velka::erp::DemoOptions options;
        options.advances = 300;
        options.suppliers = 80; // enough suppliers in the session's company to fill two synthetic pages
        options.seed = 7;
        options.referenceDate = QDate(2024, 6, 30);
        options.hashIterations = 1000;
        velka::erp::generateDemoDatabase(s_dir->path(), options);

        velka::createLibraryObjects();
        s_session = new velka::erp::ClientSession(s_dir->path(), QString()); // freed in TearDownTestSuite
        s_session->setCompany(s_session->defaultCompany());
        velka::DataModule_Library->Database1->setHandle(s_session->handle());
    }
    static void TearDownTestSuite()
    {
        velka::releaseLibraryObjects();
        delete s_session;
        s_session = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

protected:
    static QStringList yearArguments()
    {
        return {"--db", s_dir->path(), "--from", "01/01/2024", "--to", "31/12/2024", "--base-date", "31/12/2024",
                "--pending", "--compensated"};
    }
    static velka::reports::ReportFilters yearFilters(ReportForm form)
    {
        velka::reports::ReportFilters filters;
        velka::db::TQuery companies;
        companies.setDatabaseName(QStringLiteral("Data_Base"));
        companies.setSql(QStringLiteral("select VELKA.PKG_VELKA.Get_Empresa EMPRESA from dual"));
        companies.Open();
        filters.codigoEmpresa = companies.Fields(0).AsFloat();
        filters.dataInicial = QDate(2024, 1, 1);
        filters.dataFinal = QDate(2024, 12, 31);
        filters.dataBase = QDate(2024, 12, 31);
        filters.pendentes = true;
        filters.compensados = true;
        filters.forma = form;
        return filters;
    }

    static QTemporaryDir* s_dir;
    static velka::erp::ClientSession* s_session;
    QTemporaryDir m_out;
};

QTemporaryDir* CommandLineDemo::s_dir = nullptr;
velka::erp::ClientSession* CommandLineDemo::s_session = nullptr;

// The print time may differ by a minute between the two runs.
bool isPrintTime(const QString& text)
{
    static const QRegularExpression time(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));
    return time.match(text).hasMatch();
}

TEST_F(CommandLineDemo, PdfPrintsWhatThePreviewShows)
{
    for (const ReportForm form : {ReportForm::Analitico, ReportForm::Sintetico}) {
        SCOPED_TRACE(form == ReportForm::Analitico ? "analytic" : "synthetic");
        const QString pdf = m_out.filePath(QStringLiteral("demo.pdf"));
        const ProgramRun run = runProgram(
            yearArguments()
            + QStringList{"--form", form == ReportForm::Analitico ? "analytic" : "synthetic", "--pdf", pdf});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList printed = pdfPages(pdf);

        auto* window = velka::forms::createForm<velka::reports::TF_RelAcompanhamentoAdiantFornec>();
        window->show();
        window->cxDateEdit1->setDate(QDate(2024, 1, 1));
        window->cxDateEdit2->setDate(QDate(2024, 12, 31));
        window->cxDateEdit3->setDate(QDate(2024, 12, 31));
        window->cxCheckBox2->setChecked(true);
        (form == ReportForm::Analitico ? window->cxRadioButton1 : window->cxRadioButton2)->setChecked(true);
        const auto pages = reportstest::previewPages(*window);
        velka::Application::instance().free(window);

        ASSERT_GT(pages.size(), 1u) << "a demo year fills several pages";
        ASSERT_EQ(printed.size(), static_cast<qsizetype>(pages.size()));
        int checked = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            for (const QString& text : pages[p].texts()) {
                if (isPrintTime(text) || text.trimmed().isEmpty())
                    continue;
                EXPECT_TRUE(printed[static_cast<qsizetype>(p)].contains(text.trimmed()))
                    << "page " << p + 1 << ": " << text.toStdString();
                ++checked;
            }
        }
        EXPECT_GT(checked, 100);
        // The titles, headings and totals among them.
        const QString all = printed.join(QLatin1Char('\n'));
        EXPECT_TRUE(all.contains(form == ReportForm::Analitico
                                     ? QStringLiteral("Acompanhamento de Adiantamento a Fornecedores - Analítico")
                                     : QStringLiteral("Acompanhamento de Adiantamento a Fornecedores - Sintético")));
        EXPECT_TRUE(all.contains(QStringLiteral("TOTAL")));
        EXPECT_TRUE(all.contains(QStringLiteral("FIN081")));
    }
}

// A JSON value against the statement's value of the same field.
void expectSameValue(const QJsonValue& json, velka::db::TField& field, const std::string& where)
{
    if (field.IsNull()) {
        EXPECT_TRUE(json.isNull()) << where;
        return;
    }
    const QVariant value = field.AsVariant();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
        // Amounts and percentages as the data outputs round them; the rest as they are.
        EXPECT_EQ(json.toDouble(),
                  velka::dataNumber(value.toDouble(), velka::reports::columnNumberKind(field.FieldName())).value)
            << where;
        break;
    case QMetaType::QDateTime:
        EXPECT_EQ(json.toString().left(10), value.toDateTime().date().toString(Qt::ISODate)) << where;
        break;
    default:
        EXPECT_EQ(json.toString(), value.toString()) << where;
    }
}

void expectSameRows(const QJsonArray& rows, velka::db::TQuery& query, const std::string& what)
{
    int n = 0;
    for (query.First(); !query.Eof(); query.Next(), ++n) {
        ASSERT_LT(n, rows.size()) << what << ": the file has fewer rows";
        const QJsonObject row = rows[n].toObject();
        ASSERT_EQ(row.size(), query.FieldCount()) << what;
        for (int c = 0; c < query.FieldCount(); ++c)
            expectSameValue(row.value(query.Fields(c).FieldName()), query.Fields(c),
                            what + " row " + std::to_string(n) + " " + query.Fields(c).FieldName().toStdString());
    }
    EXPECT_EQ(n, rows.size()) << what;
}

// The rows of a query as one JSON array, built whole in memory.
QJsonArray documentRows(velka::db::TQuery& query)
{
    QJsonArray rows;
    for (query.First(); !query.Eof(); query.Next()) {
        QJsonObject row;
        for (int c = 0; c < query.FieldCount(); ++c)
            row.insert(query.Fields(c).FieldName(), cli::jsonValue(query.Fields(c)));
        rows.append(row);
    }
    return rows;
}

TEST_F(CommandLineDemo, JsonRowsAreTheStatementsRows)
{
    for (const ReportForm form : {ReportForm::Analitico, ReportForm::Sintetico}) {
        for (const ReportOrder order : {ReportOrder::Numerica, ReportOrder::Alfabetica}) {
            const std::string what = std::string(form == ReportForm::Analitico ? "analytic" : "synthetic")
                + (order == ReportOrder::Numerica ? " numeric" : " alphabetical");
            SCOPED_TRACE(what);
            const QString json = m_out.filePath(QStringLiteral("demo.json"));
            const ProgramRun run = runProgram(
                yearArguments()
                + QStringList{"--form", form == ReportForm::Analitico ? "analytic" : "synthetic", "--order",
                              order == ReportOrder::Numerica ? "numeric" : "alphabetical", "--json", json});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            QFile file(json);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray written = file.readAll();
            const QJsonObject root = QJsonDocument::fromJson(written).object();

            // The statement run here as the report runs it.
            velka::reports::ReportFilters filters = yearFilters(form);
            filters.ordem = order;
            velka::db::TQuery query;
            advancetest::prepareStatement(query,
                                          form == ReportForm::Analitico ? velka::reports::ReportStatement::Relatorio
                                                                        : velka::reports::ReportStatement::RelatorioSintetico,
                                          filters);
            query.Open();
            const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
            ASSERT_GT(rows.size(), 10);
            expectSameRows(rows, query, what);

            // The streamed file is, byte for byte, the whole document written at once.
            QJsonObject reference{
                {QStringLiteral("report"), form == ReportForm::Analitico ? "analytic" : "synthetic"},
                {QStringLiteral("filters"), root.value(QStringLiteral("filters"))},
                {QStringLiteral("columns"), QJsonArray::fromStringList(query.fieldNames())},
                {QStringLiteral("rows"), documentRows(query)},
            };
            const auto expectWholeDocument = [&] {
                EXPECT_TRUE(written == QJsonDocument(reference).toJson(QJsonDocument::Indented))
                    << "the streamed JSON differs from the document written at once";
            };

            if (form == ReportForm::Sintetico) {
                EXPECT_FALSE(root.contains(QStringLiteral("documents")));
                expectWholeDocument();
                continue;
            }
            // Each advance's documents under its key, as the detail statement lists them.
            std::set<qint64> keys;
            for (query.First(); !query.Eof(); query.Next())
                keys.insert(query.FieldByName(QStringLiteral("CHAVE")).AsInteger());
            const QJsonObject documents = root.value(QStringLiteral("documents")).toObject();
            EXPECT_EQ(documents.size(), static_cast<qsizetype>(keys.size()));
            velka::db::TQuery detail;
            advancetest::prepareStatement(detail, velka::reports::ReportStatement::SubRelatorio, filters);
            int withDocuments = 0;
            QJsonObject referenceDocuments;
            for (const qint64 key : keys) {
                detail.Close();
                detail.ParamByName(QStringLiteral("chave")).setAsFloat(static_cast<double>(key));
                detail.Open();
                const QJsonArray lines = documents.value(QString::number(key)).toArray();
                withDocuments += lines.isEmpty() ? 0 : 1;
                expectSameRows(lines, detail, what + " documents of " + std::to_string(key));
                referenceDocuments.insert(QString::number(key), documentRows(detail));
            }
            EXPECT_GT(withDocuments, 0);
            reference.insert(QStringLiteral("documents"), referenceDocuments);
            expectWholeDocument();
        }
    }
}

// --- exact amounts in the data outputs ---

// (The xlsx cells of these columns: tests/export/QueryExportTest.cpp.)
// Two advances settled to the cent by amounts whose binary sums miss: 40.06 by
// 0.01 + 40.05 (40.059999999999995) and 0.30 by 0.10 + 0.20 (0.30000000000000004,
// so its balance is -0.00000000000000006), and one of 100 with no document.
class CommandLineAmounts : public advancetest::AdvanceSuite {
public:
    static void SetUpTestSuite()
    {
        advancetest::AdvanceRows rows;
        rows.company(1, "EMPRESA UM");
        rows.account(100, "ADIANTAMENTOS");
        rows.supplier({.code = 10, .name = "ALFA"});
        rows.supplier({.code = 20, .name = "BETA"});
        rows.supplier({.code = 30, .name = "GAMA"});
        rows.advance({.title = 1, .supplier = 10, .issued = {2024, 3, 5}, .value = 40.06});
        rows.titlePaid(1, {.title = 91, .date = {2024, 3, 10}, .value = 0.01, .paid = 0.01});
        rows.titlePaid(1, {.title = 92, .date = {2024, 3, 11}, .value = 40.05, .paid = 40.05});
        rows.advance({.title = 2, .supplier = 20, .issued = {2024, 3, 6}, .value = 0.30});
        rows.invoice({.id = 2, .number = 902, .issued = {2024, 3, 12}, .entered = {2024, 3, 12}, .total = 0.30});
        rows.instalment(2, 2, 0.10);
        rows.instalment(2, 2, 0.20);
        rows.advance({.title = 3, .supplier = 30, .issued = {2024, 3, 7}, .value = 100});
        setUpSuite(rows);
    }

protected:
    QStringList run(const QString& form, const QString& output, const QString& file)
    {
        const QStringList arguments{"--db", fixture().path(), "--company", "1", "--from", "01/03/2024", "--to",
                                    "31/03/2024", "--base-date", "30/04/2024", "--pending", "--compensated",
                                    "--form", form, output, file};
        const ProgramRun program = runProgram(arguments);
        EXPECT_EQ(program.exitCode, 0) << program.err.toStdString();
        QFile written(file);
        if (!written.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_out;
};

TEST_F(CommandLineAmounts, CsvWritesCentsAndFixedPercentages)
{
    const QStringList lines = run("synthetic", "--csv", m_out.filePath(QStringLiteral("s.csv")));
    ASSERT_EQ(lines.size(), 4);
    // VALOR_ADIANTAMENTO, COMPENSADO, RESARCIDO, SALDO, PERCENTUAL end each row.
    const QStringList expected = {
        QStringLiteral("40.06,40.06,0.00,0.00,28.5409"),
        QStringLiteral("0.30,0.30,0.00,0.00,0.2137"),
        QStringLiteral("100.00,0.00,0.00,100.00,71.2454"),
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(lines[i + 1].endsWith(QLatin1Char(',') + expected[i])) << lines[i + 1].toStdString();

    const QString analytic = run("analytic", "--csv", m_out.filePath(QStringLiteral("a.csv"))).join(QLatin1Char('\n'));
    EXPECT_TRUE(analytic.contains(QStringLiteral(",40.06,40.06,0.00,40.06,0.00"))) << analytic.toStdString();
    EXPECT_FALSE(analytic.contains(QStringLiteral("0000"))) << analytic.toStdString();
    EXPECT_FALSE(analytic.contains(QStringLiteral("-0.00"))) << analytic.toStdString();
}

TEST_F(CommandLineAmounts, JsonWritesAmountsRoundedToCents)
{
    const QString path = m_out.filePath(QStringLiteral("a.json"));
    const QString text = run("analytic", "--json", path).join(QLatin1Char('\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("0000"))) << "no binary tails such as 40.059999999999995";
    EXPECT_FALSE(text.contains(QStringLiteral(": -0"))) << "no negative zero";
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("T_COMPENSADO")).toDouble(), 40.06);
    EXPECT_EQ(first.value(QStringLiteral("TOTAL_COMPENSADO")).toDouble(), 40.06);
    // The documents' running balance ends at exactly 0.
    const QJsonArray lines = root.value(QStringLiteral("documents")).toObject().value(QStringLiteral("2")).toArray();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().toObject().value(QStringLiteral("SALDO")).toDouble(), 0.0);

    const QString synthetic = m_out.filePath(QStringLiteral("s.json"));
    run("synthetic", "--json", synthetic);
    QFile file(synthetic);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray totals = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(totals.size(), 3);
    EXPECT_EQ(totals[0].toObject().value(QStringLiteral("PERCENTUAL")).toDouble(), 28.5409);
    EXPECT_EQ(totals[1].toObject().value(QStringLiteral("SALDO")).toDouble(), 0.0);
}

} // namespace
