// bench_reports_sql [--sizes 5000,20000,50000] [--work DIR] [--server ADDRESS]
//
// Generates a demo database per size and times the report statements on it the way
// a report run uses them: the main statement once, the detail statement once per
// advance listed (one query, closed and reopened, so it runs from its prepared
// form), and the synthetic statement once. Prints the times and how they grow
// from one size to the next against the growth of the rows listed.
// With --server (a libpq address of a role that may create databases; its password
// from the libpq password file), each demo database is also loaded into a server
// database and timed there too, on the same rows: "embedded" and "server" lines.
#include "platform/db/ProgramProcess.h"
#include "erp/DemoGenerator.h"
#include "erp/ErpDriver.h"
#include "erp/ServerDatabase.h"
#include "erp/Settings.h"
#include "tests/support/TestFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "reports/ReportOrdering.h"
#include "reports/ReportStatements.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <vector>

using velka::db::TQuery;
using velka::reports::ReportOrder;
using velka::reports::ReportStatement;

namespace {

const QDate referenceDate(2024, 12, 31);

// Wall-clock and processor time of one phase: the machine may be shared, so the
// processor time is the steadier figure.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

struct Figures {
    int advances = 0;
    int mainRows = 0;
    Timing main;
    int detailRuns = 0;
    int detailRows = 0;
    Timing detail;
    int syntheticRows = 0;
    Timing synthetic;
};

double cpuMsNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuMsNow();
    }
    Timing elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e6, cpuMsNow() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

void setParams(TQuery& query)
{
    query.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(0);
    query.ParamByName(QStringLiteral("codigo_fornecedor")).setAsFloat(0);
    query.ParamByName(QStringLiteral("empenho")).setAsFloat(0);
    query.ParamByName(QStringLiteral("data_inicial")).setAsDate(QDate(referenceDate.year(), 1, 1));
    query.ParamByName(QStringLiteral("data_final")).setAsDate(referenceDate);
    query.ParamByName(QStringLiteral("data_base")).setAsDate(referenceDate);
    query.ParamByName(QStringLiteral("filtra_rede")).setAsFloat(0);
    query.ParamByName(QStringLiteral("pendente")).setAsString(QStringLiteral("S"));
    query.ParamByName(QStringLiteral("compensado")).setAsString(QStringLiteral("S"));
}

void prepareQuery(TQuery& query, ReportStatement which)
{
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(velka::reports::statementLines(which));
    query.BeforeOpen = [](TQuery& sender) { velka::reports::applyReportOrder(sender, ReportOrder::Numerica); };
}

// Opens the query and reads every row; returns the row count.
int openAndRead(TQuery& query)
{
    query.Open();
    int rows = 0;
    for (query.First(); !query.Eof(); query.Next())
        ++rows;
    return rows;
}

velka::erp::DemoSummary generate(const QString& dir, int advances)
{
    velka::erp::DemoOptions options;
    options.advances = advances;
    options.referenceDate = referenceDate;
    options.hashIterations = 1000; // the logon is not what is measured
    return velka::erp::generateDemoDatabase(dir, options);
}

// The statements timed on the database the folder's settings file names.
Figures measure(const QString& dir, const velka::erp::DemoSummary& summary, int advances)
{
    velka::db::TDatabase database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setDriverName(QString::fromLatin1(velka::erp::ErpDriverName));
    database.setParams(velka::erp::connectionParams(dir, summary.settings.user, summary.settings.password));
    database.Open();
    velka::erp::enableRole(database, summary.settings.role, summary.settings.rolePassword);

    Figures f;
    f.advances = advances;

    TQuery main;
    prepareQuery(main, ReportStatement::Relatorio);
    setParams(main);
    Stopwatch timer;
    f.mainRows = openAndRead(main);
    f.main = timer.elapsed();

    TQuery detail;
    prepareQuery(detail, ReportStatement::SubRelatorio);
    timer.restart();
    for (main.First(); !main.Eof(); main.Next()) {
        detail.Close();
        setParams(detail);
        detail.ParamByName(QStringLiteral("chave")).setAsFloat(main.FieldByName(QStringLiteral("CHAVE")).AsFloat());
        f.detailRows += openAndRead(detail);
        ++f.detailRuns;
    }
    f.detail = timer.elapsed();
    detail.Close();
    main.Close();

    TQuery synthetic;
    prepareQuery(synthetic, ReportStatement::RelatorioSintetico);
    setParams(synthetic);
    timer.restart();
    f.syntheticRows = openAndRead(synthetic);
    f.synthetic = timer.elapsed();
    synthetic.Close();
    return f;
}

void print(const Figures& f)
{
    std::printf("%6d advances: main %6d rows %8.1f ms (cpu %8.1f) | detail %6d runs %7d lines %8.1f ms "
                "(cpu %8.1f, %.3f ms/run) | synthetic %5d rows %8.1f ms (cpu %8.1f)\n",
                f.advances, f.mainRows, f.main.wallMs, f.main.cpuMs, f.detailRuns, f.detailRows, f.detail.wallMs,
                f.detail.cpuMs, f.detailRuns ? f.detail.cpuMs / f.detailRuns : 0.0, f.syntheticRows, f.synthetic.wallMs,
                f.synthetic.cpuMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    velka::db::tuneProgramProcess();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizesOption(QStringLiteral("sizes"), QStringLiteral("Advances per demo database."),
                                         QStringLiteral("N,N,..."), QStringLiteral("5000,20000,50000"));
    const QCommandLineOption workOption(QStringLiteral("work"), QStringLiteral("Folder for the demo databases."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Also time a copy of each database on this PostgreSQL server."),
                                          QStringLiteral("ADDRESS"));
    parser.addOptions({sizesOption, workOption, serverOption});
    parser.process(app);

    std::vector<int> sizes;
    for (const QString& s : parser.value(sizesOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(s.toInt());

    QTemporaryDir temp;
    const QString work = parser.isSet(workOption) ? parser.value(workOption) : temp.path();
    velka::erp::registerErpDriver();

    std::vector<Figures> all;
    try {
        for (int n : sizes) {
            const QString dir = QDir(work).filePath(QStringLiteral("demo_%1").arg(n));
            const velka::erp::DemoSummary summary = generate(dir, n);
            const bool server = parser.isSet(serverOption);
            QString address;
            if (server) {
                address = parser.value(serverOption) + QStringLiteral(" dbname=velka_bench_%1").arg(n);
                velka::erp::dropServerDatabase(address);
                velka::erp::createServerDatabase(address, dir, 1000);
            }
            all.push_back(measure(dir, summary, n));
            Figures f = all.back();
            if (server)
                std::printf("embedded ");
            print(f);
            if (server) {
                velka::erp::setSettingsServer(dir, velka::erp::serverAddressForClients(address));
                f = measure(dir, summary, n);
                std::printf("server   ");
                print(f);
                velka::erp::dropServerDatabase(address);
            }
        }
    } catch (const velka::Exception& e) {
        std::fprintf(stderr, "bench_reports_sql: %s\n", qPrintable(e.message()));
        return 2;
    }
    // Growth between consecutive sizes: time ratio against the ratio of rows listed
    // (linear growth keeps the two ratios close).
    for (size_t i = 1; i < all.size(); ++i) {
        const Figures& a = all[i - 1];
        const Figures& b = all[i];
        const double rows = a.mainRows ? double(b.mainRows) / a.mainRows : 0.0;
        std::printf("%6d -> %6d: rows listed x%.2f | cpu time: main x%.2f, detail x%.2f, synthetic x%.2f | "
                    "wall time: main x%.2f, detail x%.2f, synthetic x%.2f\n",
                    a.advances, b.advances, rows, b.main.cpuMs / a.main.cpuMs, b.detail.cpuMs / a.detail.cpuMs,
                    b.synthetic.cpuMs / a.synthetic.cpuMs, b.main.wallMs / a.main.wallMs,
                    b.detail.wallMs / a.detail.wallMs, b.synthetic.wallMs / a.synthetic.wallMs);
    }
    return 0;
}
