// --server on velka-sql and velka-host: the run reaches the server database the
// command line names, with the user and passwords of the folder's settings file,
// although that file names no server. The folder and the server are made to
// differ, so each run shows which one it read.
#include "erp/Settings.h"
#include "erp/Sqlite.h"
#include "erp/tools/SqlConsole.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Result = velka::testing::ProgramRun;

Result runSql(const QStringList& arguments)
{
    Result r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.exitCode = velka::erp::runSqlConsole(arguments, out, err);
    out.flush();
    err.flush();
    return r;
}

Result runHost(const QStringList& arguments)
{
    return velka::testing::runProgram(QStringLiteral(VELKA_HOST_PROGRAM), arguments,
                                      QProcessEnvironment::systemEnvironment(), 120000);
}

TEST(ServerOption, SqlAndHostReachTheServerTheCommandLineNames)
{
    velka::erp::TestDatabaseOptions options;
    options.companies = {1, 12};
    velka::erp::TestDatabase fx(options);
    fx.exec(QStringLiteral("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um'), (12, 'Doze')"));
    fx.connectionParams(); // loads the server database; the settings file now names it
    const QString server = velka::erp::readSettingsFile(fx.path()).server;
    ASSERT_FALSE(server.isEmpty());
    velka::erp::setSettingsServer(fx.path(), QString());
    {
        // The folder alone changes: company 12 is left on the server only.
        const velka::erp::sql::Connection folder = fx.adminConnection();
        velka::erp::sql::exec(folder.get(), "UPDATE VELKA_FIS.EMPRESA SET RAZAO_SOCIAL = 'Pasta' WHERE CODIGO_EMPRESA = 1;"
                                            "DELETE FROM VELKA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 12");
    }

    const QStringList query{QStringLiteral("--csv"), QStringLiteral("-e"),
                            QStringLiteral("select codigo_empresa, razao_social from velka_fis.empresa order by 1")};
    const QStringList db{QStringLiteral("--db"), fx.path()};
    const Result onServer = runSql(db + QStringList{QStringLiteral("--server"), server} + query);
    EXPECT_EQ(onServer.exitCode, 0) << onServer.err.toStdString();
    EXPECT_EQ(onServer.out, QStringLiteral("CODIGO_EMPRESA,RAZAO_SOCIAL\n1,Um\n12,Doze\n"));
    const Result inFolder = runSql(db + query);
    EXPECT_EQ(inFolder.exitCode, 0) << inFolder.err.toStdString();
    EXPECT_EQ(inFolder.out, QStringLiteral("CODIGO_EMPRESA,RAZAO_SOCIAL\n1,Pasta\n"));

    const QStringList company12{QStringLiteral("--company"), QStringLiteral("12"), QStringLiteral("--sync-only")};
    const Result host = runHost(db + QStringList{QStringLiteral("--server"), server} + company12);
    EXPECT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("company 12"))) << host.out.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("session rows left: 0"))) << host.out.toStdString();
    const Result hostInFolder = runHost(db + company12);
    EXPECT_EQ(hostInFolder.exitCode, 1);
    EXPECT_TRUE(hostInFolder.err.contains(QStringLiteral("A empresa 12 não existe"))) << hostInFolder.err.toStdString();
}

} // namespace
