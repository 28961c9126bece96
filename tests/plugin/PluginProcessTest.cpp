// The built plug-in in a host process of its own: exports found by name and
// called through function pointers, the library loaded and unloaded many times,
// and bound to a host's database session.
#include "tests/support/TestFixture.h"

#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct DriverRun {
    int exitCode = -1;
    QMap<QString, QString> facts; // "key: value" lines of the driver
    QString output;
};

DriverRun drive(const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    // In the sanitizer build the leak check ends the driver; only the font
    // library's once-per-process allocations are exempt.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=" VELKA_SOURCE_DIR "/tests/plugin/lsan.supp:print_suppressions=0"));
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(VELKA_PLUGIN_DRIVER), arguments);
    DriverRun run;
    if (!driver.waitForFinished(timeoutMs)) {
        driver.kill();
        driver.waitForFinished();
        run.output = QStringLiteral("driver timed out\n");
    }
    run.output += QString::fromUtf8(driver.readAll());
    run.exitCode = driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon > 0)
            run.facts.insert(line.left(colon), line.mid(colon + 2));
    }
    return run;
}

const QString kLibrary = QStringLiteral(VELKA_PLUGIN_LIBRARY);

TEST(PluginProcess, ExportsFoundByNameAndCalledThroughPointers)
{
    const DriverRun run = drive({QStringLiteral("exports"), kLibrary});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.facts.value("qt before load"), "no");
    EXPECT_EQ(run.facts.value("qt after load"), "widgets") << "the library brings a Qt application to a host without one";
    EXPECT_EQ(run.facts.value("resolved DBSync"), "ok");
    EXPECT_EQ(run.facts.value("resolved Ex_F_RelAcompanhamentoAdiantFornec"), "ok");
    EXPECT_EQ(run.facts.value("resolved LibExit"), "ok");
    EXPECT_TRUE(run.facts.value("resolved NotAnExport").startsWith("error"));
    // Failures leave the export and reach the host.
    EXPECT_TRUE(run.facts.value("bind invalid handle").startsWith("error")) << run.output.toStdString();
    // Before DBSync the library's first query needs a connection of its own, and
    // this host has no deployment settings for one: the error reaches the host.
    EXPECT_TRUE(run.facts.value("report").startsWith("error")) << run.output.toStdString();
    EXPECT_EQ(run.facts.value("exit"), "ok");
    EXPECT_EQ(run.facts.value("mapped after unload"), "no");
}

// Under the sanitizer build the driver's leak check fails the run on any leak.
TEST(PluginProcess, LoadingAndUnloadingAHundredTimes)
{
    const DriverRun run = drive({QStringLiteral("loadloop"), kLibrary, QStringLiteral("100")}, 600000);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.facts.value("cycles"), "100");
    EXPECT_EQ(run.facts.value("unloaded"), "100") << "the library must really leave the process";
}

TEST(PluginProcess, BindsToTheHostSessionThroughTheExport)
{
    velka::erp::TestDatabase fx;
    const DriverRun run = drive({QStringLiteral("dbsync"), kLibrary, fx.path()});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.facts.value("bind foreign handle"), "error Database handle owned by a different session");
    EXPECT_EQ(run.facts.value("rows before"), "2");
    EXPECT_EQ(run.facts.value("bind host handle"), "ok") << run.output.toStdString();
    EXPECT_EQ(run.facts.value("rows after"), "0");
    EXPECT_EQ(run.facts.value("modeless reports"), "ok") << run.output.toStdString();
    EXPECT_EQ(run.facts.value("visible windows after modeless"), "2");
    EXPECT_EQ(run.facts.value("modal report"), "ok") << run.output.toStdString();
    EXPECT_EQ(run.facts.value("modal windows seen"), "1");
    EXPECT_EQ(run.facts.value("windows left by the modal report"), "0");
    // Exit frees the shared objects; the modeless windows stay until unload.
    EXPECT_EQ(run.facts.value("visible windows after exit"), "2");
    EXPECT_EQ(run.facts.value("exit"), "ok");
    EXPECT_EQ(run.facts.value("windows after unload"), "0");
    EXPECT_EQ(run.facts.value("host connection open"), "yes");
    EXPECT_EQ(run.facts.value("mapped after unload"), "no");
}

// The host program, the engine library and the plug-in share one format settings
// object: what the host sets, the engine's conversions use, and what the library
// sets when it loads, the host and the engine read.
TEST(PluginProcess, SharesOneFormatSettingsWithTheHostAndTheEngine)
{
    const DriverRun run = drive({QStringLiteral("formats"), kLibrary});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.facts.value("engine date before load"), "2026.01.31");
    EXPECT_EQ(run.facts.value("engine number before load"), "1234#5");
    EXPECT_EQ(run.facts.value("host date format after load"), "dd/MM/yyyy");
    EXPECT_EQ(run.facts.value("engine date after load"), "31/01/2026");
}

} // namespace
