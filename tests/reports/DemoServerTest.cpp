// velka-demo-db --server on a throwaway cluster, as an administrator meets it:
// two demo databases on one server, each folder reaching its own database with
// its users and its administrator, and a load that fails part-way leaving the
// server as it found it.
#include "erp/Settings.h"
#include "tests/support/ProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <memory>

#include <gtest/gtest.h>

namespace {

using velka::testing::ProgramRun;

QString clusterDir()
{
    return qEnvironmentVariable("VELKA_TEST_PG_CLUSTER");
}

// The cluster's keywords (host, port, superuser), without a database.
QString clusterAddress()
{
    QFile conninfo(clusterDir() + QStringLiteral("/conninfo"));
    return conninfo.open(QIODevice::ReadOnly) ? QString::fromUtf8(conninfo.readAll()).trimmed() : QString();
}

QProcessEnvironment clusterEnvironment(const QString& passFile = QString())
{
    QProcessEnvironment env = velka::testing::environmentWithoutDisplay();
    env.insert(QStringLiteral("PGPASSFILE"), passFile.isEmpty() ? clusterDir() + QStringLiteral("/pgpass") : passFile);
    return env;
}

ProgramRun demoDb(const QString& out, const QString& address, const QProcessEnvironment& env = clusterEnvironment())
{
    return velka::testing::runProgram(QStringLiteral(VELKA_DEMO_DB_PROGRAM),
                                      {QStringLiteral("--out"), out, QStringLiteral("--advances"), QStringLiteral("40"),
                                       QStringLiteral("--date"), QStringLiteral("2026-06-30"), QStringLiteral("--server"),
                                       address},
                                      env);
}

ProgramRun sql(const QString& dir, const QStringList& arguments)
{
    return velka::testing::runProgram(QStringLiteral(VELKA_SQL_PROGRAM),
                                      QStringList{QStringLiteral("--db"), dir, QStringLiteral("--csv")} + arguments,
                                      clusterEnvironment());
}

// One value of a query as the cluster's superuser on its maintenance database.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};

QString scalar(const QString& query)
{
    qputenv("PGPASSFILE", (clusterDir() + QStringLiteral("/pgpass")).toUtf8());
    std::unique_ptr<PGconn, ConnDeleter> c(
        PQconnectdb((clusterAddress() + QStringLiteral(" dbname=postgres")).toUtf8().constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        return QStringLiteral("<no connection: %1>").arg(QString::fromUtf8(PQerrorMessage(c.get())));
    PGresult* r = PQexec(c.get(), query.toUtf8().constData());
    QString value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                  : PQresultStatus(r) == PGRES_COMMAND_OK                 ? QString()
                                                                          : QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return value;
}

// Takes a demo database of the cluster away with its logins (a run before may have left them).
void dropDemo(const QString& name)
{
    scalar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    for (const char* user : {"demo", "auditor", "velka_admin"})
        scalar(QStringLiteral("DROP ROLE IF EXISTS %1_%2").arg(QLatin1String(user), name));
}

class DemoServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (clusterDir().isEmpty())
            GTEST_SKIP() << "needs the throwaway cluster (VELKA_TEST_PG_CLUSTER)";
    }
};

TEST_F(DemoServer, TwoDatabasesOnOneServerKeepTheirUsersAndAdministrators)
{
    dropDemo(QStringLiteral("demo_first"));
    dropDemo(QStringLiteral("demo_second"));
    QTemporaryDir parent;
    const QString first = parent.filePath(QStringLiteral("first"));
    const QString second = parent.filePath(QStringLiteral("second"));
    const ProgramRun a = demoDb(first, clusterAddress() + QStringLiteral(" dbname=demo_first"));
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    const ProgramRun b = demoDb(second, clusterAddress() + QStringLiteral(" dbname=demo_second"));
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();

    // Each folder names its own database, users and administrator, owner-only.
    for (const QString& dir : {first, second}) {
        SCOPED_TRACE(dir.toStdString());
        const QString settings = velka::erp::settingsFilePath(dir);
        EXPECT_EQ(QFileInfo(settings).permissions() & 0x0077, 0) << "the settings file is not the owner's only";
        EXPECT_FALSE(velka::erp::readAdministratorSettings(dir).password.isEmpty());
    }
    EXPECT_EQ(velka::erp::readSettingsFile(first).user, QStringLiteral("DEMO_DEMO_FIRST"));
    EXPECT_EQ(velka::erp::readAdministratorSettings(second).name, QStringLiteral("VELKA_ADMIN_DEMO_SECOND"));

    // The first folder still logs on after the second load, and prints its report.
    const ProgramRun report = velka::testing::runProgram(
        QStringLiteral(VELKA_REPORT_PROGRAM),
        {QStringLiteral("--db"), first, QStringLiteral("--company"), QStringLiteral("0"), QStringLiteral("--from"),
         QStringLiteral("2026-01-01"), QStringLiteral("--to"), QStringLiteral("2026-12-31"), QStringLiteral("--base-date"),
         QStringLiteral("2026-12-31"), QStringLiteral("--pending"), QStringLiteral("--compensated"),
         QStringLiteral("--json"), QStringLiteral("-")},
        clusterEnvironment());
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_FALSE(QJsonDocument::fromJson(report.out.toUtf8()).isNull()) << "not JSON";
    EXPECT_TRUE(report.out.contains(QLatin1String("VALOR_ADIANTAMENTO")));

    // The administrator of each reaches its own database and its company
    // permissions, where only its own users are.
    for (const auto& [dir, user] : {std::pair{first, QStringLiteral("DEMO_DEMO_FIRST")},
                                    std::pair{second, QStringLiteral("DEMO_DEMO_SECOND")}}) {
        SCOPED_TRACE(user.toStdString());
        const ProgramRun admin = sql(dir, {QStringLiteral("--admin"), QStringLiteral("-e"),
                                           QStringLiteral("SELECT COUNT(*) N FROM VELKA.USUARIO_EMPRESA WHERE USUARIO = '")
                                               + user + QStringLiteral("'")});
        EXPECT_EQ(admin.exitCode, 0) << admin.err.toStdString();
        EXPECT_EQ(admin.out, QStringLiteral("N\n3\n"));
    }

    // The administrator changes company permissions; the user sees the change.
    const ProgramRun grant = sql(first, {QStringLiteral("--admin"), QStringLiteral("-e"),
                                         QStringLiteral("INSERT INTO VELKA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) "
                                                        "VALUES ('DEMO_DEMO_FIRST', 4)")});
    EXPECT_EQ(grant.exitCode, 0) << grant.err.toStdString();
    const ProgramRun seen = sql(first, {QStringLiteral("-e"), QStringLiteral("SELECT COUNT(*) N FROM VELKA.EMPRESAS_PERMITIDAS")});
    EXPECT_EQ(seen.out, QStringLiteral("N\n4\n")) << seen.err.toStdString();

    dropDemo(QStringLiteral("demo_first"));
    dropDemo(QStringLiteral("demo_second"));
}

// A loader that may create databases and roles but not change a superuser: the
// administrator's login exists already as one, so the load fails after it made
// the database and the other logins. It takes them back; the role that was there stays.
TEST_F(DemoServer, LoadThatFailsPartWayTakesBackWhatItMade)
{
    dropDemo(QStringLiteral("demo_partial"));
    scalar(QStringLiteral("DROP ROLE IF EXISTS velka_loader_p"));
    QTemporaryDir parent;
    const QString loaderPassword = QStringLiteral("Ld%1x").arg(QCoreApplication::applicationPid());
    ASSERT_EQ(scalar(QStringLiteral("CREATE ROLE velka_loader_p LOGIN CREATEDB CREATEROLE PASSWORD '%1'").arg(loaderPassword)),
              QString());
    ASSERT_EQ(scalar(QStringLiteral("CREATE ROLE velka_admin_demo_partial SUPERUSER NOLOGIN")), QString());
    const QString passFile = parent.filePath(QStringLiteral("pgpass"));
    {
        QFile pass(passFile);
        ASSERT_TRUE(pass.open(QIODevice::WriteOnly));
        pass.write(QStringLiteral("*:*:*:velka_loader_p:%1\n").arg(loaderPassword).toUtf8());
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString address = clusterAddress();
    address.replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user=velka_loader_p"));

    const ProgramRun run = demoDb(parent.filePath(QStringLiteral("db")), address + QStringLiteral(" dbname=demo_partial"),
                                  clusterEnvironment(passFile));
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("VELKA_ADMIN_DEMO_PARTIAL"))) << run.err.toStdString();

    EXPECT_FALSE(QFileInfo::exists(parent.filePath(QStringLiteral("db"))));
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("pgpass")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = 'demo_partial'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(rolname, ',' ORDER BY rolname) FROM pg_roles "
                                    "WHERE rolname LIKE '%\\_demo\\_partial'")),
              QStringLiteral("velka_admin_demo_partial"));

    scalar(QStringLiteral("DROP ROLE velka_admin_demo_partial"));
    scalar(QStringLiteral("DROP ROLE velka_loader_p"));
}

} // namespace
