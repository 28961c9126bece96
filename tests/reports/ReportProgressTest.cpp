// velka-report's progress: the line it draws, and that it draws it only on a
// terminal and never with --quiet (the program run under a pseudo-terminal and
// through pipes).
#include "erp/ErpDriver.h"
#include "tests/support/TestFixture.h"
#include "reports/tools/ReportCommand.h"
#include "reports/tools/ReportProgress.h"
#include "tests/support/AdvanceFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace cli = velka::reports::cli;

namespace {

// A total of 0 means the row count is unknown, which leaves out the bar, the percentage and the
// "/total" part; a page count of 0 leaves out the page part. Filled cells are rounded down: 10 of
// 40 rows is 25%, 2.5 of 10 cells, so two are drawn.
TEST(ReportProgressLine, ShowsTheBarPagesAndRows)
{
    const struct {
        int pages, rows, total;
        const char* line;
    } cases[] = {
        {0, 0, 0, "0 rows"},
        {0, 1234, 0, "1,234 rows"},
        {3, 17, 0, "page 3  17 rows"},
        {0, 0, 40, "[----------]   0%  0/40 rows"},
        {12, 10, 40, "[##--------]  25%  page 12  10/40 rows"},
        {972, 17157, 17157, "[##########] 100%  page 972  17,157/17,157 rows"},
        {1, 50, 40, "[##########] 100%  page 1  40/40 rows"}, // never past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(cli::progressLine(c.pages, c.rows, c.total, 10), QString::fromLatin1(c.line));
}

// openpty supplies a real terminal descriptor, so the result does not depend on how the tests
// themselves were started. The pipe's write end stands for redirected output, and -1 for a
// descriptor that is not open at all.
TEST(ReportProgressLine, WantedOnlyOnATerminalAndNotQuiet)
{
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    EXPECT_TRUE(cli::progressWanted(slave, false));
    EXPECT_FALSE(cli::progressWanted(slave, true));
    EXPECT_FALSE(cli::progressWanted(pipeFds[1], false));
    EXPECT_FALSE(cli::progressWanted(-1, false));
    for (int fd : {master, slave, pipeFds[0], pipeFds[1]})
        close(fd);
}

// The exit code stays -1 when the fork failed or a signal ended the program.
struct TerminalRun {
    int exitCode = -1;
    QString output; // what the terminal received, error and output streams together
};

// Runs velka-report with a pseudo-terminal as its standard streams.
TerminalRun runOnTerminal(const QStringList& arguments)
{
    std::vector<QByteArray> args{QByteArray(VELKA_REPORT_PROGRAM)};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    // Pointers into the byte arrays of args, taken once that list is complete; args has to stay
    // alive and unchanged until execv.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);

    // Raw mode keeps the terminal from turning "\n" into "\r\n", so a carriage return in the
    // output was written by the program itself.
    termios raw{};
    cfmakeraw(&raw);
    int master = -1;
    // The child gets the terminal as its standard input, output and error; the parent reads all of
    // it from master.
    const pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
    if (pid == 0) {
        // Changed in the child only: the program starts with no display to connect to, while the
        // test process keeps its environment.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers the
        // child copied from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    TerminalRun run;
    if (pid < 0)
        return run;
    QByteArray received;
    char buffer[4096];
    // The output is drained before waitpid, since a program blocked on a full terminal buffer
    // would never exit. An interrupted read is retried.
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program closed the terminal
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = QString::fromUtf8(received);
    return run;
}

class ReportProgressRun : public advancetest::ReportRowsSuite {
protected:
    // Company 0 with both pending and compensated advances selects the six rows behind the "6/6
    // rows" expected below. The output option and its file come last, so callers can append
    // further options.
    QStringList march(const char* output, const QString& file) const
    {
        return {"--db", fixture().path(), "--company", "0", "--from", "01/03/2024", "--to", "31/03/2024",
                "--base-date", "30/04/2024", "--pending", "--compensated", QString::fromLatin1(output), file};
    }

    QTemporaryDir m_out;
};

TEST_F(ReportProgressRun, DrawnOnATerminalUnlessQuiet)
{
    const QString pdf = m_out.filePath(QStringLiteral("r.pdf"));
    const TerminalRun shown = runOnTerminal(march("--pdf", pdf));
    ASSERT_EQ(shown.exitCode, 0) << shown.output.toStdString();
    EXPECT_TRUE(shown.output.contains(QLatin1Char('\r'))) << shown.output.toStdString();
    EXPECT_TRUE(shown.output.contains(QStringLiteral("100%  page 1  6/6 rows"))) << shown.output.toStdString();
    EXPECT_TRUE(shown.output.contains(pdf));

    // The spreadsheet run reports no pages, so its line goes straight from the percentage to the
    // rows.
    const QString xlsx = m_out.filePath(QStringLiteral("r.xlsx"));
    const TerminalRun rows = runOnTerminal(march("--xlsx", xlsx));
    ASSERT_EQ(rows.exitCode, 0) << rows.output.toStdString();
    EXPECT_TRUE(rows.output.contains(QStringLiteral("100%  6/6 rows"))) << rows.output.toStdString();

    // Quiet silences the progress only: the path of the written file still appears.
    for (const char* quiet : {"--quiet", "-q"}) {
        const TerminalRun silent = runOnTerminal(march("--pdf", pdf) << QString::fromLatin1(quiet));
        ASSERT_EQ(silent.exitCode, 0) << silent.output.toStdString();
        EXPECT_FALSE(silent.output.contains(QStringLiteral("rows"))) << silent.output.toStdString();
        EXPECT_FALSE(silent.output.contains(QLatin1Char('%'))) << silent.output.toStdString();
        EXPECT_TRUE(silent.output.contains(pdf));
    }

    // A refused run ends the progress line before its message.
    const TerminalRun refused = runOnTerminal(march("--pdf", pdf) << "--account" << "999");
    EXPECT_EQ(refused.exitCode, cli::ExitRefused);
    EXPECT_TRUE(refused.output.contains(QStringLiteral("Empenho inexistente!!"))) << refused.output.toStdString();
}

TEST_F(ReportProgressRun, NotDrawnThroughPipes)
{
    // QProcess connects the program through pipes and keeps the two output streams apart, so the
    // error stream can be checked by itself for traces of a progress line.
    for (const char* output : {"--pdf", "--csv"}) {
        SCOPED_TRACE(output);
        QProcess program;
        const QString file = m_out.filePath(QStringLiteral("piped.out"));
        program.start(QStringLiteral(VELKA_REPORT_PROGRAM), march(output, file));
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitCode(), 0);
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_FALSE(err.contains(QStringLiteral("rows"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QLatin1Char('\r'))) << err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

} // namespace
