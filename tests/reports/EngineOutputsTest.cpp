// velka-report --json on both engines: one demo database in its folder and the
// same rows loaded into a database of the test cluster, the same filters, and
// the two output files equal byte for byte. The server run reaches the cluster
// with --server (the folder's settings file names no server), so this is also
// velka-report's --server end to end.
#include "erp/DemoGenerator.h"
#include "erp/ErpDriver.h"
#include "erp/ServerDatabase.h"
#include "erp/SessionCalls.h"
#include "erp/Settings.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "tests/support/ProgramRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The cluster's admin address for a database of this process (its password in the cluster's pgpass file).
QString adminAddress(const QString& name)
{
    const QString cluster = qEnvironmentVariable("VELKA_TEST_PG_CLUSTER");
    QFile conninfo(cluster + QStringLiteral("/conninfo"));
    // An unset variable ends up here too, since the path then becomes just "/conninfo". The empty
    // address is the signal that SetUpTestSuite turns into a failure.
    if (!conninfo.open(QIODevice::ReadOnly))
        return {};
    // libpq looks up PGPASSFILE in the environment when it connects, so this has to be set before
    // the first connection made with the returned address.
    qputenv("PGPASSFILE", (cluster + QStringLiteral("/pgpass")).toUtf8());
    // The process id keeps test processes running at the same time on separate databases: for
    // velka_engines in process 4711 the address ends in dbname=velka_engines_4711.
    return QString::fromUtf8(conninfo.readAll()).trimmed()
        + QStringLiteral(" dbname=%1_%2").arg(name).arg(QCoreApplication::applicationPid());
}

// One run of the report program. The output is the content of the JSON file it wrote, not its
// standard output.
struct ReportRun {
    int exitCode = -1;
    QByteArray output;
    QString err;
};

ReportRun runReport(const QStringList& arguments, const QString& file)
{
    const velka::testing::ProgramRun program = velka::testing::runProgram(
        QStringLiteral(VELKA_REPORT_PROGRAM), arguments + QStringList{QStringLiteral("--json"), file});
    ReportRun run{program.exitCode, {}, program.err};
    QFile out(file);
    // A file that cannot be opened leaves the output empty, and two empty outputs compare equal.
    // The exit codes therefore have to be checked before the outputs are compared.
    if (out.open(QIODevice::ReadOnly))
        run.output = out.readAll();
    return run;
}

// The first line where two texts differ, for the failure message.
std::string firstDifference(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> la = a.split('\n');
    const QList<QByteArray> lb = b.split('\n');
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const QByteArray x = i < la.size() ? la[i] : QByteArray("<end>");
        const QByteArray y = i < lb.size() ? lb[i] : QByteArray("<end>");
        if (x != y)
            return "line " + std::to_string(i + 1) + "\n  embedded: " + x.toStdString() + "\n  server:   " + y.toStdString();
    }
    return "equal";
}

// The demo folder and its server copy are made once for the suite and shared through the static
// members; each test gets its own m_out for the files it writes.
class EngineOutputs : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // scalar() opens its database by this driver's name, so the driver has to be registered
        // before a test runs.
        velka::erp::registerErpDriver();
        s_dir = std::make_unique<QTemporaryDir>();
        velka::erp::DemoOptions options;
        options.advances = 600;
        options.suppliers = 90;
        options.seed = 23;
        // Lies inside the 2024 period that most filter sets of the test ask for; moving it means
        // moving those dates as well.
        options.referenceDate = QDate(2024, 6, 30);
        options.hashIterations = 1000;
        velka::erp::generateDemoDatabase(folder(), options);
        // Only the demo's own user becomes a login of the cluster: its other login
        // roles (AUDITOR, ...) belong to the fixtures of the tests running beside this one.
        velka::erp::ConnectionSettings settings = velka::erp::readSettingsFile(folder());
        settings.otherUsers.clear();
        // Written back before the load, because createServerDatabase is handed the folder and not
        // this object.
        velka::erp::writeSettingsFile(folder(), settings);

        s_admin = adminAddress(QStringLiteral("velka_engines"));
        // A failed assertion returns from this function, so s_server stays empty and the teardown
        // drops nothing.
        ASSERT_FALSE(s_admin.isEmpty()) << "no test cluster";
        velka::erp::createServerDatabase(s_admin, folder(), 1000);
        // Assigned last: a non-empty s_server tells TearDownTestSuite that the load returned and
        // there is a database to drop.
        s_server = velka::erp::serverAddressForClients(s_admin);
    }
    static void TearDownTestSuite()
    {
        // s_server only answers whether to drop; the drop itself goes through the administrator's
        // address.
        if (!s_server.isEmpty())
            velka::erp::dropServerDatabase(s_admin);
        s_dir.reset();
    }

protected:
    static QString folder() { return s_dir->filePath(QStringLiteral("demo")); }

    // The first value of a query on the demo's embedded database.
    static QString scalar(const QString& sql)
    {
        const velka::erp::ConnectionSettings s = velka::erp::readSettingsFile(folder());
        velka::db::TDatabase database;
        database.setDatabaseName(QStringLiteral("engine_outputs_lookup"));
        database.setDriverName(QString::fromLatin1(velka::erp::ErpDriverName));
        database.setParams(velka::erp::connectionParams(folder(), s.user, s.password));
        database.Open();
        // Works on the open session, so it comes after Open and before the query runs.
        velka::erp::enableRole(database, s.role, s.rolePassword);
        velka::db::TQuery query;
        // The query finds its connection through the database's name. It is declared after the
        // database and so is destroyed before it.
        query.setDatabaseName(database.DatabaseName());
        query.setSql(sql);
        query.Open();
        // No row gives an empty string. A MIN without GROUP BY returns one row even when nothing
        // matches, so for those queries the value comes from a NULL field instead.
        const QString value = query.Eof() ? QString() : query.Fields(0).AsString();
        query.Close();
        return value;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_admin;
    static QString s_server;
    QTemporaryDir m_out;
};

std::unique_ptr<QTemporaryDir> EngineOutputs::s_dir;
QString EngineOutputs::s_admin;
QString EngineOutputs::s_server;

TEST_F(EngineOutputs, JsonIsTheSameOnBothEngines)
{
    // Suppliers and an account that the demo's advances use: the one with the most
    // advances, one of a network (branches share CGC_MATRIZ), one without tax ids.
    const QString busiest = scalar(QStringLiteral(
        "SELECT CODIGO_FORNECEDOR FROM (SELECT CODIGO_FORNECEDOR, COUNT(*) N FROM VELKA_FIN.TITULO_PAGAR"
        " WHERE ORIGEM = 'A' GROUP BY CODIGO_FORNECEDOR) ORDER BY N DESC, CODIGO_FORNECEDOR"));
    const QString networked = scalar(QStringLiteral(
        "SELECT MIN(F.CODIGO_FORNECEDOR) FROM VELKA_MAT.FORNECEDOR F, VELKA_FIN.TITULO_PAGAR TP"
        " WHERE TP.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR AND TP.ORIGEM = 'A' AND F.CGC <> F.CGC_MATRIZ"));
    // May find nothing, so it is not asserted below; the filter set that uses it falls back to the
    // busiest supplier.
    const QString withoutIds = scalar(QStringLiteral(
        "SELECT MIN(F.CODIGO_FORNECEDOR) FROM VELKA_MAT.FORNECEDOR F, VELKA_FIN.TITULO_PAGAR TP"
        " WHERE TP.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR AND TP.ORIGEM = 'A' AND F.CGC IS NULL"));
    // Counts cost rows per active account. scalar() keeps only the first row, so the sort makes
    // the choice, and the code as second key settles ties.
    const QString account = scalar(QStringLiteral(
        "SELECT CODIGO_EMPENHO FROM (SELECT C.CODIGO_EMPENHO, COUNT(*) N FROM VELKA_FIN.CUSTO_TITULO_PAGAR C,"
        " VELKA_GER.EMPENHO E WHERE E.CODIGO_EMPENHO = C.CODIGO_EMPENHO AND E.ATIVO = 1"
        " GROUP BY C.CODIGO_EMPENHO) ORDER BY N DESC, CODIGO_EMPENHO"));
    ASSERT_FALSE(busiest.isEmpty());
    ASSERT_FALSE(networked.isEmpty());
    ASSERT_FALSE(account.isEmpty());

    const QStringList year{"--from", "2024-01-01", "--to", "2024-12-31", "--base-date", "2024-12-31"};
    const QStringList both{"--pending", "--compensated"};
    // Most sets put the base date on the last day of the period. The fifth and seventh put it
    // inside, such as 2024-03-31 between 2023-10-01 and 2024-06-30.
    const QStringList sets[] = {
        QStringList{"--company", "0"} + year + both,
        QStringList{"--company", "0", "--order", "alphabetical"} + year + both,
        QStringList{"--company", "0", "--form", "synthetic"} + year + both,
        QStringList{"--company", "0", "--form", "synthetic", "--order", "alphabetical"} + year + both,
        QStringList{"--company", "1", "--pending", "--from", "2023-10-01", "--to", "2024-06-30", "--base-date",
                    "2024-03-31"},
        QStringList{"--company", "2", "--compensated"} + year,
        QStringList{"--company", "3", "--form", "synthetic", "--compensated", "--from", "2024-04-01", "--to",
                    "2024-06-30", "--base-date", "2024-05-15"},
        QStringList{"--company", "0", "--supplier", busiest} + year + both,
        QStringList{"--company", "0", "--supplier", networked, "--network"} + year + both,
        QStringList{"--company", "0", "--supplier", networked, "--network", "--form", "synthetic"} + year + both,
        QStringList{"--company", "0", "--supplier", withoutIds.isEmpty() ? busiest : withoutIds, "--network"} + year
            + both,
        QStringList{"--company", "0", "--account", account} + year + both,
        QStringList{"--company", "0", "--account", account, "--form", "synthetic", "--pending"} + year,
    };
    int index = 0;
    for (const QStringList& filters : sets) {
        SCOPED_TRACE(filters.join(QLatin1Char(' ')).toStdString());
        // Numbers the output files, embedded1.json and server1.json for the first set, so no run
        // reads a file left by an earlier one.
        ++index;
        const QStringList db{QStringLiteral("--db"), folder(), QStringLiteral("--quiet")};
        const ReportRun embedded = runReport(db + filters, m_out.filePath(QStringLiteral("embedded%1.json").arg(index)));
        const ReportRun server = runReport(db + QStringList{QStringLiteral("--server"), s_server} + filters,
                                     m_out.filePath(QStringLiteral("server%1.json").arg(index)));
        // A failed run ends the whole test here, while a difference in the output below lets the
        // remaining sets run.
        ASSERT_EQ(embedded.exitCode, 0) << embedded.err.toStdString();
        ASSERT_EQ(server.exitCode, 0) << server.err.toStdString();
        EXPECT_TRUE(embedded.output.contains("\"rows\": [\n")) << "the filters select some rows";
        // Compared inside EXPECT_TRUE so that a failure prints the first differing line and not
        // both whole files.
        EXPECT_TRUE(embedded.output == server.output) << firstDifference(embedded.output, server.output);
    }
}

} // namespace
