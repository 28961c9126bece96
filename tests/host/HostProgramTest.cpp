// The host program end to end on a fresh database: it binds the plug-in to its
// session (and, told so, stops there instead of opening the report window).
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using Result = velka::testing::ProgramRun;

Result runHost(const QStringList& arguments)
{
    return velka::testing::runProgram(QStringLiteral(VELKA_HOST_PROGRAM), arguments,
                                      QProcessEnvironment::systemEnvironment(), 120000);
}

TEST(HostProgram, BindsThePluginAndConsumesTheSessionRows)
{
    velka::erp::TestDatabaseOptions options;
    options.companies = {1, 12};
    velka::erp::TestDatabase fx(options);
    fx.exec(QStringLiteral("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um'), (12, 'Doze')"));
    const Result r = runHost({QStringLiteral("--db"), fx.path(), QStringLiteral("--language"), QStringLiteral("3"),
                              QStringLiteral("--company"), QStringLiteral("12"), QStringLiteral("--sync-only")});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("company 12, language 3"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("session rows left: 0"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Stopping after DBSync"))) << r.out.toStdString();
    // No secret of the settings file reaches the output.
    EXPECT_FALSE((r.out + r.err).contains(fx.settings().password));
    EXPECT_FALSE((r.out + r.err).contains(fx.settings().rolePassword));
}

// The host sets no company the user may not see: the same refusal as velka-report's.
TEST(HostProgram, RefusesACompanyOutsideTheUsersList)
{
    velka::erp::TestDatabaseOptions options;
    options.companies = {1, 2, 3};
    velka::erp::TestDatabase fx(options);
    fx.exec(QStringLiteral("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES "
                           "(1, 'Um'), (2, 'Dois'), (3, 'Tres'), (4, 'Quatro')"));
    for (const char* company : {"4", "5"}) {
        const Result r = runHost({QStringLiteral("--db"), fx.path(), QStringLiteral("--company"),
                                  QString::fromLatin1(company), QStringLiteral("--sync-only")});
        EXPECT_EQ(r.exitCode, 1) << company;
        const QString refusal = QStringLiteral("velka-host: A empresa %1 não existe ou não é permitida ao usuário.\n")
                                    .arg(QLatin1String(company));
        EXPECT_TRUE(r.err.endsWith(refusal)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("DBSync"))) << r.out.toStdString();
    }
    const Result ok = runHost({QStringLiteral("--db"), fx.path(), QStringLiteral("--company"), QStringLiteral("3"),
                               QStringLiteral("--sync-only")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

TEST(HostProgram, ReportsWhatGoesWrong)
{
    velka::erp::TestDatabase fx;
    fx.exec(QStringLiteral("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um')"));
    // A bad command line exits with 2, a refused or failed run with 1.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{QStringLiteral("--company")}, 2, "needs a value"},
        {{QStringLiteral("--db"), fx.path(), QStringLiteral("--server"),
          QStringLiteral("host=127.0.0.1 dbname=erp PassWord=segredo")},
         2, "never goes on a command line"},
        {{QStringLiteral("--db"), fx.path() + QStringLiteral("/nowhere")}, 1, ""},
        {{QStringLiteral("--db"), fx.path(), QStringLiteral("--user"), QStringLiteral("NINGUEM")}, 1, "NINGUEM"},
        {{QStringLiteral("--db"), fx.path(), QStringLiteral("--library"), fx.path() + QStringLiteral("/x.so")}, 1,
         "cannot load"},
    };
    for (const auto& c : cases) {
        const Result r = runHost(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("segredo"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("velka-host: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
}

} // namespace
