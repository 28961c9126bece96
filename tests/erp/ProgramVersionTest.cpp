// Every program answers --version with the build's one version, without a display
// or a database, and the same programs list their options with --help.
#include "tests/support/ProgramRun.h"

#include <QFileInfo>

#include <gtest/gtest.h>

TEST(ProgramVersionTest, EveryProgramAnswersTheBuildsVersion)
{
    for (const QString& program : QStringLiteral(VELKA_PROGRAMS).split(QLatin1Char('|'))) {
        const QString name = QFileInfo(program).fileName();
        const velka::testing::ProgramRun version =
            velka::testing::runProgram(program, {QStringLiteral("--version")}, velka::testing::environmentWithoutDisplay(), 60000);
        EXPECT_EQ(version.exitCode, 0) << qPrintable(name);
        EXPECT_EQ(version.out, name + QStringLiteral(" " VELKA_BUILD_VERSION "\n"));
        const velka::testing::ProgramRun help =
            velka::testing::runProgram(program, {QStringLiteral("--help")}, velka::testing::environmentWithoutDisplay(), 60000);
        EXPECT_EQ(help.exitCode, 0) << qPrintable(name);
        EXPECT_TRUE(help.out.contains(QLatin1String("--"))) << qPrintable(name) << " lists no option";
    }
}
