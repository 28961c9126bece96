// What the programs promise about their output files, tried from outside:
// velka-report and velka-demo-db run as child processes on a demo database made
// here, and are made to fail while they write (a file size limit, a database
// error part-way, SIGTERM and SIGKILL part-way, a device as target, a missing
// folder). The earlier file must stay byte for byte, nothing else may be left
// in the folder, the exit status must say it failed and the message why.
#include "erp/Settings.h"
#include "platform/core/Exceptions.h"
#include "datamodule/DeploymentSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <set>
#include <string>

namespace {

constexpr int kAdvances = 2000; // runs of one to a few seconds: long enough to be caught mid-run

// A run that did not start or timed out keeps crashed false and exitCode -1, so it matches neither
// an expected status of 0 or 1 nor an expected death by signal; err then holds the reason.
struct ProgramRun {
    bool crashed = false; // ended by a signal
    int exitCode = -1;
    QString err;
};

QProcessEnvironment programEnvironment()
{
    // The children inherit the environment without its display variables, so a run cannot lean on
    // the desktop session the tests were started from.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// The names in a folder, hidden ones included, as their bytes.
std::set<std::string> entries(const QString& folder)
{
    std::set<std::string> names;
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened gives the same empty set as an empty one. writesInto relies
    // on this when the process, and with it its folder under /proc, is already gone.
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(d);
    return names;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The placeholder keeps a file that is gone or cannot be opened apart from an empty one, so a
    // comparison with the expected bytes fails with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. After
    // a failed stat the zeroed struct yields 0, which matches neither 0700 nor 0600.
    return st.st_mode & 07777;
}

// True once the process holds a file open in folder (the output's temporary).
bool writesInto(qint64 pid, const QString& folder)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // The closing slash keeps a sibling folder out: "/tmp/ab/x" starts with "/tmp/a" but not with
    // "/tmp/a/".
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    for (const std::string& fd : entries(fds)) {
        char target[4096];
        // Entries under /proc/PID/fd are links to what each descriptor has open. readlink adds no
        // terminating zero, so its result is used as the length below; a descriptor closed since
        // the listing gives -1 and is passed over.
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/')).append(fd.c_str()).constData(), target,
                                     sizeof target - 1);
        if (n > 0 && QByteArray(target, static_cast<qsizetype>(n)).startsWith(prefix))
            return true;
    }
    return false;
}

// The tests share one demo database, built once for the suite because generating it takes time. A
// test that changes it must put it back, as the settings test does with the file mode. The output
// folders are made per case or per test.
class OutputFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = new QTemporaryDir;
        QProcess demo;
        // The demo date is the day on which the report arguments end and which they use as base
        // date, so the two have to be changed together.
        demo.start(QStringLiteral(VELKA_DEMO_DB_PROGRAM),
                   {QStringLiteral("--out"), database(), QStringLiteral("--advances"), QString::number(kAdvances),
                    QStringLiteral("--date"), QStringLiteral("2024-12-31")});
        ASSERT_TRUE(demo.waitForFinished(120000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    // A path inside the temporary folder, not that folder itself: the generator makes it, so its
    // permissions are the generator's doing and can be tested.
    static QString database() { return s_db->filePath(QStringLiteral("db")); }

    static QStringList reportArguments()
    {
        // No output is named here; callers append the format option and its path.
        return {QStringLiteral("--db"), database(), QStringLiteral("--company"), QStringLiteral("0"),
                QStringLiteral("--from"), QStringLiteral("2023-01-01"), QStringLiteral("--to"),
                QStringLiteral("2024-12-31"), QStringLiteral("--base-date"), QStringLiteral("2024-12-31"),
                QStringLiteral("--pending"), QStringLiteral("--compensated")};
    }

    // Runs program; with killSignal, sends it once the program writes into folder.
    static ProgramRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                   const std::function<void()>& inChild = {}, int killSignal = 0, const QString& folder = {})
    {
        QProcess process;
        process.setProcessEnvironment(env);
        // The modifier runs in the child between fork and exec, so a limit set there binds the
        // program and not the test process.
        if (inChild)
            process.setChildProcessModifier(inChild);
        process.start(program, arguments);
        ProgramRun result;
        if (!process.waitForStarted(30000)) {
            result.err = QStringLiteral("did not start");
            return result;
        }
        if (killSignal != 0) {
            // waitForFinished(1) is both the pause between looks and what lets QProcess notice the
            // end, as no event loop runs here. The loop stops when the program has a file open in
            // the folder or has ended.
            while (process.state() == QProcess::Running && !writesInto(process.processId(), folder))
                process.waitForFinished(1);
            // An ended process has processId() 0, and kill(0, ...) would signal the test's own
            // process group. A run that ended too early thus gets no signal, and the caller sees
            // crashed still false.
            if (process.state() == QProcess::Running)
                ::kill(static_cast<pid_t>(process.processId()), killSignal);
        }
        if (!process.waitForFinished(300000)) {
            // The second wait collects the killed child before its QProcess is destroyed.
            process.kill();
            process.waitForFinished();
            result.err = QStringLiteral("timed out");
            return result;
        }
        // QProcess reports death by a signal as CrashExit; the exit code has a meaning of its own
        // only for a normal exit.
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    void failureTable(const QString& format);

    static QTemporaryDir* s_db;
};

QTemporaryDir* OutputFiles::s_db = nullptr;

void OutputFiles::failureTable(const QString& format)
{
    // The text is no valid file of any of the formats, so an output written over it, even partly,
    // cannot pass for it.
    const QByteArray earlier = "the earlier " + format.toLatin1() + " file, kept byte for byte\n";
    enum class Target { Earlier, Device, MissingFolder };
    struct Case {
        const char* name;
        Target target;
        bool failingDatabase;            // the database raises an error part-way
        std::function<void()> inChild;   // run in the child before the program starts
        int killSignal;                  // sent part-way
        const char* cause;               // in the message; empty: no message (SIGKILL)
    };
    // Going over the file size limit raises SIGXFSZ, which by default kills; that row expects
    // status 1 and the system's error text, so the program has to outlive the signal. SIGKILL lets
    // a process clean up nothing, so its row passes only if the unfinished output has no name in
    // the folder at that moment.
    const Case cases[] = {
        {"a file size limit part-way", Target::Earlier, false,
         [] {
             // Soft and hard limit are both 16384 bytes, so an unprivileged child cannot raise the
             // limit again.
             const rlimit limit{16 * 1024, 16 * 1024};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         0, "File too large"},
        {"a database error part-way", Target::Earlier, true, {}, 0, "ORA-03113"},
        {"SIGTERM part-way", Target::Earlier, false, {}, SIGTERM, "stopped by SIGTERM"},
        {"SIGKILL part-way", Target::Earlier, false, {}, SIGKILL, ""},
        {"a full device as target", Target::Device, false, {}, 0, "No space left on device"},
        {"a folder that does not exist", Target::MissingFolder, false, {}, 0, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(format.toStdString() + ": " + c.name);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("report.") + format);
        {
            // The inner scope closes the file, so its bytes are written out before the program
            // starts. The file is made for the device and missing folder rows too, where it is a
            // bystander that must stay as it is.
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        QString output = target;
        // The node gets this path whether or not mknod succeeds; output equals it only if the node
        // was made, and the check at the end of the loop goes by that.
        const QString device = folder.filePath(QStringLiteral("full"));
        if (c.target == Target::Device) {
            // A copy of /dev/full where the system lets us make one, else /dev/full itself.
            output = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, ::makedev(1, 7)) == 0
                ? device
                : QStringLiteral("/dev/full");
        } else if (c.target == Target::MissingFolder) {
            // The missing folder must not be created on the way either: it would show as a new
            // entry in the comparison with the names before the run.
            output = folder.filePath(QStringLiteral("missing/report.") + format);
        }
        // Taken after the earlier file and a possible device node are in place, so both belong to
        // what must still be there afterwards, with nothing added.
        const std::set<std::string> before = entries(folder.path());

        QProcessEnvironment env = programEnvironment();
        QString program = QStringLiteral(VELKA_REPORT_PROGRAM);
        if (c.failingDatabase) {
            // This program reads VELKA_FAIL_AFTER_ROWS and raises the error from its fetch hook;
            // it takes the same arguments as the ordinary one.
            program = QStringLiteral(VELKA_FAILING_REPORT_PROGRAM);
            // Past the first thousand rows, when much of the output has been written; the
            // JSON fetches every main row before the documents, so its error comes among those.
            // The xlsx export hands its rows to the file library as they come; the file is opened at the save.
            env.insert(QStringLiteral("VELKA_FAIL_AFTER_ROWS"), format == QLatin1String("json") ? QStringLiteral("1800")
                                                                                              : QStringLiteral("1200"));
        }
        const ProgramRun r = run(program, reportArguments() + QStringList{QStringLiteral("--") + format, output}, env,
                          c.inChild, c.killSignal, folder.path());

        EXPECT_TRUE(r.crashed || r.exitCode != 0) << "a run that did not write its file said it did";
        // This is stricter than the check above, which a run that never started would pass with
        // its -1. For the signal rows the process must die of a signal: catching SIGTERM, printing
        // the message and then leaving with an ordinary status would fail.
        if (c.killSignal == 0)
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        else
            EXPECT_TRUE(r.crashed) << "the run ended before the signal: " << r.err.toStdString();
        EXPECT_EQ(contents(target), earlier);
        EXPECT_EQ(entries(folder.path()), before) << "a temporary file was left, or the target replaced";
        // The SIGKILL row has an empty cause, since a process killed that way cannot print
        // anything.
        if (*c.cause) {
            EXPECT_TRUE(r.err.contains(QLatin1String(c.cause))) << r.err.toStdString();
        }
        // Looked at only where the node is the test's own copy. A program that renames a finished
        // file over its target would leave a regular file here.
        if (output == device) {
            struct stat st {};
            EXPECT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
        }
    }
}

TEST_F(OutputFiles, PdfKeepsTheEarlierFileOnEveryFailure)
{
    failureTable(QStringLiteral("pdf"));
}

TEST_F(OutputFiles, XlsxKeepsTheEarlierFileOnEveryFailure)
{
    failureTable(QStringLiteral("xlsx"));
}

TEST_F(OutputFiles, CsvKeepsTheEarlierFileOnEveryFailure)
{
    failureTable(QStringLiteral("csv"));
}

TEST_F(OutputFiles, JsonKeepsTheEarlierFileOnEveryFailure)
{
    failureTable(QStringLiteral("json"));
}

TEST_F(OutputFiles, FifoTargetGetsTheWholeOutputAndStaysAFifo)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    // Opening a FIFO for reading waits until a writer opens it, and run() blocks this thread until
    // the program ends, so the reader needs a thread of its own.
    QThread* reader = QThread::create([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    reader->start();
    const ProgramRun r = run(QStringLiteral(VELKA_REPORT_PROGRAM), reportArguments() + QStringList{"--csv", fifo},
                      programEnvironment());
    // received is written by the other thread without a lock; it may be looked at only after this
    // wait.
    reader->wait();
    delete reader;
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(received.startsWith("DESCRICAO_FORNECEDOR,")) << received.left(80).toStdString();
    EXPECT_GT(received.count('\n'), 100);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    // Replacing the target by a rename would have left a regular file under this name.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(OutputFiles, DatabaseFolderAndItsFilesAreTheOwnersOnly)
{
    EXPECT_EQ(modeOf(database()), 0700u);
    const std::set<std::string> files = entries(database());
    // These three must exist, but the loop goes over all names found, hidden ones included, so a
    // further file with looser permissions fails as well.
    EXPECT_TRUE(files.count("velka.ini") && files.count("velka_acesso.db") && files.count("velka_fin.db"));
    for (const std::string& name : files)
        EXPECT_EQ(modeOf(database() + QLatin1Char('/') + QString::fromStdString(name)), 0600u) << name;
}

TEST_F(OutputFiles, SettingsFileOthersCanReadIsRefused)
{
    const QString settings = velka::erp::settingsFilePath(database());
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0644), 0);
    // The destructor puts 0600 back on every way out of the test, a failed ASSERT included;
    // otherwise later tests would find the shared database refused.
    struct Restore {
        QString path;
        ~Restore() { ::chmod(QFile::encodeName(path).constData(), 0600); }
    } restore{settings};
    // The message has to hold the whole command with the path, ready to be pasted into a shell.
    const QString fix = QStringLiteral("chmod 600 ") + settings;

    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("r.csv"));
    const ProgramRun r = run(QStringLiteral(VELKA_REPORT_PROGRAM), reportArguments() + QStringList{"--csv", csv},
                      programEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(fix)) << r.err.toStdString();
    // The refusal has to come before an output file appears under its name.
    EXPECT_FALSE(QFile::exists(csv));

    // The readers inside the programs and the plug-in refuse it the same way.
    const auto messageOf = [](const std::function<void()>& read) {
        // An empty result means the read went through, which the last check of this test uses.
        // Exceptions of other types are not caught here and fail the test.
        try {
            read();
        } catch (const velka::Exception& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_TRUE(messageOf([&] { velka::erp::readSettingsFile(database()); }).contains(fix));
    EXPECT_TRUE(messageOf([&] { velka::DeploymentSettings::read(settings); }).contains(fix));
    // Each mode has one kind of excess over 0600: group read, others read, group read and write,
    // others write. The last shows that write permission alone is enough for a refusal. A failure
    // prints the mode in decimal, 0640 as 416.
    for (const mode_t loose : {0640, 0604, 0660, 0602}) {
        ::chmod(QFile::encodeName(settings).constData(), loose);
        EXPECT_TRUE(messageOf([&] { velka::erp::readSettingsFile(database()); }).contains(fix)) << loose;
    }
    ::chmod(QFile::encodeName(settings).constData(), 0600);
    // With 0600 back the same call succeeds, so the refusals above came from the mode and not from
    // the file's contents.
    EXPECT_EQ(messageOf([&] { velka::erp::readSettingsFile(database()); }), QString());
}

TEST_F(OutputFiles, DemoGeneratorWithoutAnOutputFolderIsAUsageError)
{
    QTemporaryDir cwd;
    // The three forms are an empty value, a missing value and a missing option. An empty path
    // could be taken for the working folder, so the program runs in an empty one that must stay
    // empty.
    for (const QStringList& arguments : {QStringList{"--out", ""}, QStringList{"--out"}, QStringList{"--advances", "5"}}) {
        QProcess demo;
        demo.setWorkingDirectory(cwd.path());
        demo.start(QStringLiteral(VELKA_DEMO_DB_PROGRAM), arguments);
        ASSERT_TRUE(demo.waitForFinished(60000));
        EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
        // Status 2 stands for arguments that are refused, as against 1 for a run that fails.
        EXPECT_EQ(demo.exitCode(), 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(entries(cwd.path()).empty()) << "something was written into the working folder";
    }
}

// --server takes no password (a command line is seen by every user), and a load
// that cannot reach its server leaves no folder behind.
TEST_F(OutputFiles, DemoGeneratorServerFailuresLeaveNoFolder)
{
    // The password comes as a URL with and without a user, as a keyword and as a URL query
    // parameter, since a check for one form would miss the others. Status 2 rows are refused for
    // their arguments; the last row is well formed and fails with 1 on connecting.
    const struct {
        const char* address;
        int status;
    } cases[] = {
        {"postgresql://demo:PW@127.0.0.1:1/demo_x", 2},
        {"postgres://:PW@127.0.0.1:1/demo_x", 2},
        {"host=127.0.0.1 port=1 password=PW dbname=demo_x", 2},
        {"postgresql://127.0.0.1:1/demo_x?password=PW", 2},
        {"host=127.0.0.1 port=1 dbname='demo x'", 2}, // not a name its users' names can end in
        {"host=127.0.0.1 port=1", 2},                 // no database named
        {"host=127.0.0.1 port=1 connect_timeout=5 dbname=demo_x", 1}, // nothing listens there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The target is a subfolder, so that a build folder left beside it shows as well as the
        // target itself.
        QTemporaryDir parent;
        QProcess demo;
        demo.start(QStringLiteral(VELKA_DEMO_DB_PROGRAM),
                   {QStringLiteral("--out"), parent.filePath(QStringLiteral("db")), QStringLiteral("--advances"),
                    QStringLiteral("5"), QStringLiteral("--server"), QString::fromLatin1(c.address)});
        ASSERT_TRUE(demo.waitForFinished(120000));
        const QString err = QString::fromUtf8(demo.readAllStandardError());
        EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(demo.exitCode(), c.status) << err.toStdString();
        // PW is a marker: in the rows that hold it, the message may not repeat it, not even when
        // quoting the refused address.
        if (QByteArray(c.address).contains("PW")) {
            EXPECT_FALSE(err.contains(QLatin1String("PW"))) << "the password was printed";
        }
        EXPECT_TRUE(entries(parent.path()).empty()) << "a folder was left behind";
    }
}

TEST_F(OutputFiles, InterruptedDemoGeneratorLeavesNoFolder)
{
    // Three signals that a program can catch, each expected to leave the folder empty. The 20000
    // advances, ten times the shared database's, keep the generator busy long enough to be
    // interrupted.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        QTemporaryDir parent;
        // Caught once the folder being built exists beside the target.
        QProcess demo;
        demo.start(QStringLiteral(VELKA_DEMO_DB_PROGRAM),
                   {QStringLiteral("--out"), parent.filePath(QStringLiteral("db")), QStringLiteral("--advances"),
                    QStringLiteral("20000")});
        ASSERT_TRUE(demo.waitForStarted());
        while (demo.state() == QProcess::Running && entries(parent.path()).empty())
            demo.waitForFinished(1);
        // Returns early if the generator ends within the 200 ms. The ASSERT below then stops the
        // test before kill() is called with a process id of 0.
        demo.waitForFinished(200); // into the generation itself
        ASSERT_EQ(demo.state(), QProcess::Running) << "the generator ended before it could be interrupted";
        ::kill(static_cast<pid_t>(demo.processId()), sig);
        ASSERT_TRUE(demo.waitForFinished(60000));
        // Both the message and death by a signal are expected: the program has to clean up and
        // report first and still end as a signalled process does.
        EXPECT_EQ(demo.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(QString::fromUtf8(demo.readAllStandardError()).contains(QLatin1String("stopped by")));
        EXPECT_TRUE(entries(parent.path()).empty()) << "a folder was left behind";
    }
}

TEST_F(OutputFiles, FileNamesThatAreNotUtf8KeepTheirBytes)
{
    QTemporaryDir folder;
    // The names go through the shell so the program gets the bytes themselves.
    const auto write = [&](const char* printfName) {
        QProcess shell;
        shell.setProcessEnvironment(programEnvironment());
        shell.setWorkingDirectory(folder.path());
        // After -c and the script, sh takes the next argument as $0, here the program, and the
        // rest as $@, the report arguments. exec puts the program in the shell's place, so the
        // exit status read below is the program's. printf turns the octal escapes into bytes: \377
        // is 0xFF, \376 is 0xFE.
        shell.start(QStringLiteral("/bin/sh"),
                    QStringList{QStringLiteral("-c"),
                                QStringLiteral("exec \"$0\" \"$@\" --csv \"$(printf '%1')\"").arg(QLatin1String(printfName)),
                                QStringLiteral(VELKA_REPORT_PROGRAM)}
                        + reportArguments());
        EXPECT_TRUE(shell.waitForFinished(120000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    };
    write("r\\377\\376.csv");
    // The same two bytes in the other order. A program that replaced undecodable bytes by a
    // substitute character would give both files one name, and the set below would hold one entry
    // instead of two.
    write("r\\376\\377.csv");
    EXPECT_EQ(entries(folder.path()), (std::set<std::string>{"r\xff\xfe.csv", "r\xfe\xff.csv"}));
    // Opened by its bytes through the system call, as a QString could not carry the name
    // unchanged.
    const int fd = ::open((QFile::encodeName(folder.path()) + "/r\xff\xfe.csv").constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Ten bytes are read into twenty zeroed ones, so the text stays terminated; "DESCRICAO_" is
    // exactly ten characters, the start of the CSV header.
    char head[20] = {};
    EXPECT_EQ(::read(fd, head, 10), 10);
    ::close(fd);
    EXPECT_EQ(std::string(head), "DESCRICAO_");
    // QTemporaryDir cannot name these files to remove them.
    for (const char* name : {"/r\xff\xfe.csv", "/r\xfe\xff.csv"})
        ::unlink((QFile::encodeName(folder.path()) + name).constData());
}

} // namespace
