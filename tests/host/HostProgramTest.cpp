// The host program end to end on a fresh database: it binds the plug-in to its
// session (and, told so, stops there instead of opening the report window).
#include "tests/support/TestFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

Result runHost(const QStringList& arguments)
{
    QProcess host;
    host.start(QStringLiteral(VELKA_HOST_PROGRAM), arguments);
    Result r;
    if (!host.waitForFinished(120000)) {
        host.kill();
        host.waitForFinished();
    }
    r.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    r.out = QString::fromUtf8(host.readAllStandardOutput());
    r.err = QString::fromUtf8(host.readAllStandardError());
    return r;
}

TEST(HostProgram, BindsThePluginAndConsumesTheSessionRows)
{
    velka::erp::TestDatabaseOptions options;
    options.companies = {1, 12};
    velka::erp::TestDatabase fx(options);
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

TEST(HostProgram, ReportsWhatGoesWrong)
{
    velka::erp::TestDatabase fx;
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{QStringLiteral("--company")}, "needs a value"},
        {{QStringLiteral("--db"), fx.path() + QStringLiteral("/nowhere")}, ""},
        {{QStringLiteral("--db"), fx.path(), QStringLiteral("--user"), QStringLiteral("NINGUEM")}, "NINGUEM"},
        {{QStringLiteral("--db"), fx.path(), QStringLiteral("--library"), fx.path() + QStringLiteral("/x.so")},
         "cannot load"},
    };
    for (const auto& c : cases) {
        const Result r = runHost(c.arguments);
        EXPECT_EQ(r.exitCode, 1) << c.arguments.join(' ').toStdString() << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("velka-host: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
}

} // namespace
