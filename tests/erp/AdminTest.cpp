// velka-admin on a database folder and, in the server run, on a database of the
// test cluster: an empty database, its users and companies, as the report sees them.
#include "erp/Administration.h"
#include "erp/ServerDatabase.h"
#include "erp/Settings.h"
#include "erp/Sqlite.h"
#include "erp/tools/AdminCommand.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sys/stat.h>

#include <memory>

#include <gtest/gtest.h>

using velka::erp::TestDatabase;
using velka::testing::ProgramRun;

namespace {

// Runs the administration command inside the test process and judges it by exit status, messages,
// the user listing and a separate report program that logs on as the administered user. Target
// hides whether the database is a folder or lives on a server. The usual path is create,
// addCompanies, add-user, then clientFolder, which writes the settings that report() starts from.
// Status 0 is success, 1 a refused operation and 2 a bad command line. A Target has its own
// database, but server logins are shared across the cluster, so user names carry the process id.
struct AdminRun {
    int status = -1;
    QString out;
    QString err;
};

// The default prompt returns a null string, as if no one were there to type. A command that needs
// a password and gets no --password-file then fails instead of waiting for input.
AdminRun admin(const QStringList& args, const velka::erp::PasswordPrompt& prompt = [](const QString&) { return QString(); })
{
    AdminRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = velka::erp::runAdminCommand(args, out, err, prompt);
    return run;
}

// An administered database: a folder of the test's own, or a database on the test cluster.
class Target {
public:
    // Only chooses the address; the database itself comes into being when a test runs the create
    // command. On a folder m_address stays empty, and that is what onServer() tests.
    Target()
    {
        if (TestDatabase::onServer()) {
            static int counter = 0;
            const QString cluster = qEnvironmentVariable("VELKA_TEST_PG_CLUSTER");
            QFile conninfo(cluster + QStringLiteral("/conninfo"));
            EXPECT_TRUE(conninfo.open(QIODevice::ReadOnly));
            // libpq takes the password from this file, so the address needs none; the command
            // refuses an address that carries one.
            qputenv("PGPASSFILE", (cluster + QStringLiteral("/pgpass")).toUtf8());
            // The process id keeps parallel test programs apart and the counter keeps Targets
            // within one program apart: process 4711 gets velka_adm4711_0, then velka_adm4711_1.
            m_address = QString::fromUtf8(conninfo.readAll()).trimmed()
                + QStringLiteral(" dbname=velka_adm%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
        }
    }
    ~Target()
    {
        if (!m_address.isEmpty()) {
            // A destructor must not let an exception out, or the program terminates. Dropping can
            // fail when a test ended before its create succeeded.
            try {
                velka::erp::dropServerDatabase(m_address);
            } catch (...) {
                // The throwaway cluster goes away with its databases.
            }
        }
    }
    // A copy would drop the same server database a second time.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool onServer() const { return !m_address.isEmpty(); }
    // A subfolder that does not exist until create makes it. Password files lie beside it in
    // m_dir, so they never mix with the database's files.
    QString folder() const { return m_dir.filePath(QStringLiteral("erp")); }
    // These arguments select the database and go ahead of the command word.
    QStringList where() const
    {
        return onServer() ? QStringList{QStringLiteral("--server"), m_address} : QStringList{QStringLiteral("--db"), folder()};
    }

    // The ERP's own data: companies are not administration, the ERP registers them.
    void addCompanies(const QList<int>& companies) const
    {
        for (int c : companies) {
            // arg() replaces both %1 marks with the same number: company 2 becomes VALUES (2,
            // 'EMPRESA 2').
            const QString insert = QStringLiteral("INSERT INTO velka_fis.empresa (codigo_empresa, razao_social) VALUES (%1, 'EMPRESA %1')").arg(c);
            if (onServer()) {
                PGconn* conn = PQconnectdb(m_address.toUtf8().constData());
                PGresult* r = PQexec(conn, insert.toUtf8().constData());
                EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(conn);
                PQclear(r);
                PQfinish(conn);
            } else {
                const auto db = velka::erp::sql::open(QDir(folder()).filePath(QStringLiteral("velka_fis.db")), false);
                // Here the schema is a file of its own, opened alone, so the schema prefix has no
                // meaning and is cut from the statement.
                velka::erp::sql::exec(db.get(), insert.toUtf8().replace("velka_fis.", ""));
            }
        }
    }

    // A settings folder from which the report runs as user; on a folder, the folder's
    // own settings file (the administrator's section kept).
    QString clientFolder(const QString& user, const QString& password, const QString& rolePassword) const
    {
        velka::erp::ConnectionSettings settings;
        settings.user = user;
        settings.password = password;
        settings.rolePassword = rolePassword;
        QString dir = folder();
        if (onServer()) {
            dir = m_dir.filePath(QStringLiteral("client"));
            QDir().mkpath(dir);
            // On a server the client gets a folder with nothing but settings, and the address in
            // them is the one derived for clients, not the administrator's own.
            settings.server = velka::erp::serverAddressForClients(m_address);
        } else {
            // Read before the file is rewritten. Without it the write below would drop the
            // administrator's section, which later admin commands on this folder rely on.
            settings.administrator = velka::erp::readAdministratorSettings(dir);
        }
        // The folder is the same on each call for one Target, so a second call replaces the
        // earlier settings, and paths returned before now lead to the new ones.
        velka::erp::writeSettingsFile(dir, settings);
        return dir;
    }

    // A password file with the given mode.
    QString passwordFile(const QString& password, mode_t mode = 0600) const
    {
        // A new number per call, so files with different modes or passwords never overwrite each
        // other within a test.
        const QString path = m_dir.filePath(QStringLiteral("password-%1").arg(m_files++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The line ends with a newline, as an editor would leave it. The command must not count it
        // as part of the password, since the report later logs on without it.
        f.write(password.toUtf8() + "\n");
        // Closed first so the text is written out; the explicit mode then applies whatever the
        // umask gave the new file.
        f.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }

    AdminRun run(const QStringList& command, const QString& password = QString()) const
    {
        QStringList args = where();
        // Only a null password leaves the option out. An empty one that is not null still gets a
        // file, holding just the newline, which is how the empty-password case reaches the
        // command.
        if (!password.isNull())
            args << QStringLiteral("--password-file") << passwordFile(password);
        return admin(args + command);
    }

    // The lines of `users` that name one of the test's users.
    QStringList users(const QStringList& names) const
    {
        const AdminRun listing = run({QStringLiteral("users")});
        // A failed listing would otherwise look like a database without users, and the checks for
        // an absent user would pass for the wrong reason.
        EXPECT_EQ(listing.status, 0) << qPrintable(listing.err);
        QStringList out;
        for (const QString& line : listing.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Compares the text before the first colon: "ANA_4711: companies 1, 2" is kept for
            // ANA_4711. Other logins on a shared cluster are passed over.
            if (names.contains(line.section(QLatin1Char(':'), 0, 0)))
                out << line;
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_address;
    // Mutable because passwordFile() is const yet has to number its files.
    mutable int m_files = 0;
};

// Runs the report on company as the client folder's user; the exit status and what it said.
ProgramRun report(const QString& client, int company)
{
    // The client folder is passed as --db in both modes; on a server its settings file redirects
    // the program there. The JSON goes into the same folder and is overwritten by each run.
    return velka::testing::runProgram(QStringLiteral(VELKA_REPORT_PROGRAM),
        {QStringLiteral("--db"), client, QStringLiteral("--company"), QString::number(company), QStringLiteral("--quiet"),
         QStringLiteral("--json"), QDir(client).filePath(QStringLiteral("out.json"))},
        velka::testing::environmentWithoutDisplay(), 120000);
}

// A user name of this test program alone: the server's logins are shared by the cluster.
QString uniqueUser(const char* name)
{
    // Keeps the tests of two programs on one cluster from colliding: ANA in process 4711 is
    // ANA_4711.
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

// Sixteen letters and digits, inside the 12 to 30 that create accepts. The user password below may
// also hold hyphens, which a role password may not.
const QString rolePassword = QStringLiteral("Role2026Password");
const QString anaPassword = QStringLiteral("ana-finance-2026");

} // namespace

// An empty database, a user with two companies, what the report then lets the user see,
// and each change refused on bad input with the database as it was.
TEST(AdminTest, DatabaseUsersAndCompaniesAsTheReportSeesThem)
{
    Target target;
    const QString ana = uniqueUser("ANA");
    // Never added, so commands that name it must answer "unknown user".
    const QString ghost = uniqueUser("GHOST");

    // Create: a weak role password leaves nothing behind, so the next create works.
    AdminRun run = target.run({QStringLiteral("create")}, QStringLiteral("short1"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("12 to 30 letters and digits"))) << qPrintable(run.err);
    // Succeeding here proves that the refused attempt left nothing behind, because create rejects
    // a database that already exists.
    run = target.run({QStringLiteral("create")}, rolePassword);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(target.users({ana}).isEmpty());
    run = target.run({QStringLiteral("create")}, rolePassword);
    EXPECT_EQ(run.status, 1) << "an existing database is never created over";
    // Companies have to exist before add-user or grant may name them.
    target.addCompanies({1, 2, 3});

    // A user with two companies; bad input refused and nothing added.
    struct Refused {
        QStringList command;
        QString password;
        const char* says;
    };
    // Each row breaks one rule and keeps the others. In the first, company 1 exists and 9 does
    // not, so the whole command must fail rather than add the user with company 1 alone. The fifth
    // password is long and mixed enough but contains the user's name.
    const QList<Refused> refusedAdds = {
        {{QStringLiteral("add-user"), ana, QStringLiteral("1"), QStringLiteral("9")}, anaPassword, "company 9 does not exist"},
        {{QStringLiteral("add-user"), ana, QStringLiteral("1")}, QStringLiteral("abc123"), "too short"},
        {{QStringLiteral("add-user"), ana, QStringLiteral("1")}, QStringLiteral("onlyletterslong"), "letters and digits"},
        {{QStringLiteral("add-user"), ana, QStringLiteral("1")}, QStringLiteral(""), "empty"},
        {{QStringLiteral("add-user"), ana, QStringLiteral("1")}, ana + QStringLiteral("x12345678"), "user's name"},
        {{QStringLiteral("add-user"), QStringLiteral("1ANA"), QStringLiteral("1")}, anaPassword, "not a user name"},
    };
    for (const Refused& r : refusedAdds) {
        run = target.run(r.command, r.password);
        EXPECT_EQ(run.status, 1) << qPrintable(r.command.join(' '));
        EXPECT_TRUE(run.err.contains(QLatin1String(r.says))) << qPrintable(run.err);
        // Checked after each row, so a half-added user is blamed on the input that caused it.
        EXPECT_TRUE(target.users({ana}).isEmpty()) << "refused: " << r.says;
    }
    run = target.run({QStringLiteral("add-user"), ana, QStringLiteral("1"), QStringLiteral("2")}, anaPassword);
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_EQ(target.users({ana}), QStringList{ana + QStringLiteral(": companies 1, 2")});
    // A repeated add must not replace the user; the report below still logs on with the first
    // password.
    run = target.run({QStringLiteral("add-user"), ana}, anaPassword);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("exists already"))) << qPrintable(run.err);

    // The report as that user: its two companies, not the third.
    const QString client = target.clientFolder(ana, anaPassword, rolePassword);
    const ProgramRun granted = report(client, 1);
    EXPECT_EQ(granted.exitCode, 0) << qPrintable(granted.err);
    EXPECT_EQ(report(client, 2).exitCode, 0);
    // Company 3 exists but was not granted, so this refusal is about permission and not about
    // missing data.
    ProgramRun refused = report(client, 3);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("não é permitida"))) << qPrintable(refused.err);

    // Withdrawn: the next run refuses the company. Bad input changes nothing.
    const QList<Refused> refusedGrants = {
        {{QStringLiteral("withdraw"), ana, QStringLiteral("3")}, QString(), "company 3 is not granted"},
        {{QStringLiteral("withdraw"), ghost, QStringLiteral("1")}, QString(), "unknown user"},
        {{QStringLiteral("grant"), ana, QStringLiteral("3"), QStringLiteral("7")}, QString(), "company 7 does not exist"},
        {{QStringLiteral("grant"), ana, QStringLiteral("1")}, QString(), "already granted"},
        {{QStringLiteral("grant"), ghost, QStringLiteral("1")}, QString(), "unknown user"},
        {{QStringLiteral("remove-user"), ghost}, QString(), "unknown user"},
    };
    for (const Refused& r : refusedGrants) {
        run = target.run(r.command);
        EXPECT_EQ(run.status, 1) << qPrintable(r.command.join(' '));
        EXPECT_TRUE(run.err.contains(QLatin1String(r.says))) << qPrintable(run.err);
        // Compares the whole line, so a partly applied grant would show up as "1, 2, 3".
        EXPECT_EQ(target.users({ana}), QStringList{ana + QStringLiteral(": companies 1, 2")}) << "refused: " << r.says;
    }
    run = target.run({QStringLiteral("withdraw"), ana, QStringLiteral("2")});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // Withdrawing one company leaves the other usable.
    EXPECT_EQ(report(client, 1).exitCode, 0);
    EXPECT_EQ(report(client, 2).exitCode, 1) << "a withdrawn company is refused on the next run";

    // A new password: the old one no longer logs on. A refused one changes nothing.
    run = target.run({QStringLiteral("set-password"), ghost}, QStringLiteral("ghost-pass-2026"));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("unknown user"))) << qPrintable(run.err);
    run = target.run({QStringLiteral("set-password"), ana}, QStringLiteral("weak"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(report(client, 1).exitCode, 0) << "a refused password leaves the old one";
    run = target.run({QStringLiteral("set-password"), ana}, QStringLiteral("new-ana-pass-2027"));
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The client folder still holds the old password at this point. This run has to come before
    // clientFolder() rewrites those settings.
    const ProgramRun oldPassword = report(client, 1);
    EXPECT_EQ(oldPassword.exitCode, 1);
    EXPECT_TRUE(oldPassword.err.contains(QLatin1String("password"), Qt::CaseInsensitive)) << qPrintable(oldPassword.err);
    const QString renewed = target.clientFolder(ana, QStringLiteral("new-ana-pass-2027"), rolePassword);
    EXPECT_EQ(report(renewed, 1).exitCode, 0);

    // The role's password: the old one no longer enables the role.
    run = target.run({QStringLiteral("set-role-password")}, QStringLiteral("weak"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(report(renewed, 1).exitCode, 0) << "a refused role password leaves the old one";
    run = target.run({QStringLiteral("set-role-password")}, QStringLiteral("NewRole2027Password"));
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    // The user's own password is current and only the role password in the settings is stale, so
    // the logon alone is not enough to get a report.
    EXPECT_EQ(report(renewed, 1).exitCode, 1);
    const QString newRole = target.clientFolder(ana, QStringLiteral("new-ana-pass-2027"), QStringLiteral("NewRole2027Password"));
    EXPECT_EQ(report(newRole, 1).exitCode, 0);

    // Removed: the user no longer logs on.
    run = target.run({QStringLiteral("remove-user"), ana});
    ASSERT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_TRUE(target.users({ana}).isEmpty());
    // The settings still hold the latest user and role passwords, so the removed user is the one
    // thing that changed since the last good run.
    EXPECT_EQ(report(newRole, 1).exitCode, 1);
}

// Secrets that others could read are refused before anything changes.
TEST(AdminTest, SecretsOthersCanReadAreRefused)
{
    Target target;
    const QString ana = uniqueUser("ANA");
    ASSERT_EQ(target.run({QStringLiteral("create")}, rolePassword).status, 0);
    target.addCompanies({1});

    const QString readable = target.passwordFile(anaPassword, 0644);
    // Assembled by hand because Target::run() would write a password file of its own with mode
    // 0600.
    AdminRun run = admin(target.where() + QStringList{QStringLiteral("--password-file"), readable, QStringLiteral("add-user"), ana});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("chmod 600"))) << qPrintable(run.err);
    EXPECT_TRUE(target.users({ana}).isEmpty());

    // Only a folder database keeps a settings file beside its data for this check; on a server
    // there is none to loosen.
    if (!target.onServer()) {
        const QByteArray settings = QFile::encodeName(velka::erp::settingsFilePath(target.folder()));
        ::chmod(settings.constData(), 0644);
        run = target.run({QStringLiteral("add-user"), ana}, anaPassword);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String("chmod 600"))) << qPrintable(run.err);
        ::chmod(settings.constData(), 0600);
        // Listed after the mode is back at 0600, because users() also expects its own command to
        // succeed.
        EXPECT_TRUE(target.users({ana}).isEmpty());
    }
}

// At a terminal the password is asked twice; two that differ, or none, change nothing.
TEST(AdminTest, TerminalPrompt)
{
    Target target;
    const QString ana = uniqueUser("ANA");
    ASSERT_EQ(target.run({QStringLiteral("create")}, rolePassword).status, 0);

    // A queue of typed replies, the second differing from the first. The lambda holds it by
    // reference, so assigning a new list further down refills it.
    QStringList answers = {anaPassword, QStringLiteral("something-else-1")};
    QStringList prompts;
    const auto typed = [&](const QString& prompt) {
        prompts << prompt;
        // Once the replies run out it returns a null string, as the default prompt does.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    AdminRun run = admin(target.where() + QStringList{QStringLiteral("add-user"), ana}, typed);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("differ"))) << qPrintable(run.err);
    // Exactly two questions: a mismatch ends the command and does not start another round.
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(target.users({ana}).isEmpty());

    // No prompt is passed, so the default gives no password, and the message has to point to the
    // option that works without a terminal.
    run = admin(target.where() + QStringList{QStringLiteral("add-user"), ana});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("--password-file"))) << qPrintable(run.err);

    answers = {anaPassword, anaPassword};
    run = admin(target.where() + QStringList{QStringLiteral("add-user"), ana}, typed);
    EXPECT_EQ(run.status, 0) << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains(anaPassword)) << "a password is never shown";
    // A user may be added without naming a company, and the listing then says "none".
    EXPECT_EQ(target.users({ana}), QStringList{ana + QStringLiteral(": companies none")});
}

// A bad command line is status 2 and names the fault; nothing is asked or opened.
TEST(AdminTest, BadCommandLines)
{
    // The folder /x and the host h need not exist: parsing fails before either would be opened.
    // Two rows carry the word s3cret in places where a password is not allowed.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{QStringLiteral("users")}, "--db DIR or --server ADDRESS"},
        {{QStringLiteral("--db"), QStringLiteral("/x"), QStringLiteral("--server"), QStringLiteral("host=h dbname=d"),
          QStringLiteral("users")}, "either"},
        {{QStringLiteral("--db"), QStringLiteral("/x")}, "no command"},
        {{QStringLiteral("--db"), QStringLiteral("/x"), QStringLiteral("drop")}, "unknown command drop"},
        {{QStringLiteral("--db"), QStringLiteral("/x"), QStringLiteral("--password"), QStringLiteral("s3cret"),
          QStringLiteral("add-user"), QStringLiteral("ANA")}, "never given on the command line"},
        {{QStringLiteral("--server"), QStringLiteral("host=h dbname=d password=s3cret"), QStringLiteral("users")},
         "carries a password"},
        {{QStringLiteral("--db"), QStringLiteral("/x"), QStringLiteral("grant"), QStringLiteral("ANA")}, "at least one company"},
        {{QStringLiteral("--db"), QStringLiteral("/x"), QStringLiteral("grant"), QStringLiteral("ANA"), QStringLiteral("one")},
         "not a company code"},
        {{QStringLiteral("--db"), QStringLiteral("/x"), QStringLiteral("remove-user")}, "needs a user name"},
        {{QStringLiteral("--db"), QStringLiteral("/x"), QStringLiteral("users"), QStringLiteral("ANA")}, "takes no argument"},
    };
    for (const auto& c : cases) {
        const AdminRun run = admin(c.args);
        // Status 2 rather than 1 lets a calling script tell a mistyped command from a refused
        // operation.
        EXPECT_EQ(run.status, 2) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << qPrintable(run.err);
        // The message may name the option at fault but must not repeat the password, since error
        // output often ends up in logs.
        EXPECT_FALSE(run.err.contains(QLatin1String("s3cret")));
    }
    // Help needs neither a database nor a command.
    EXPECT_EQ(admin({QStringLiteral("--help")}).status, 0);
}

// The rules for names and passwords, at their edges.
TEST(AdminTest, NameAndPasswordRules)
{
    using velka::erp::rolePasswordRefusal;
    using velka::erp::userNameRefusal;
    using velka::erp::userPasswordRefusal;
    // Digits, underscore, dollar and hash are allowed after the first letter.
    EXPECT_TRUE(userNameRefusal(QStringLiteral("ana_2$#")).isEmpty());
    // Thirty characters is the longest name accepted; the list below starts its refusals at 31.
    EXPECT_TRUE(userNameRefusal(QString(30, QLatin1Char('A'))).isEmpty());
    // Besides bad characters and a leading underscore, two well-formed names are refused as
    // reserved. The lower-case velka_user shows that this comparison ignores case.
    for (const QString& bad : {QString(), QString(31, QLatin1Char('A')), QStringLiteral("_ANA"), QStringLiteral("ANA SILVA"),
                               QStringLiteral("ANA;DROP"), QStringLiteral("velka_user"), QStringLiteral("VELKA_ADMIN")})
        EXPECT_FALSE(userNameRefusal(bad).isEmpty()) << qPrintable(bad);

    EXPECT_TRUE(userPasswordRefusal(QStringLiteral("ANA"), QStringLiteral("twelve-chars-1")).isEmpty());
    // Twelve characters, eleven letters and one digit: the shortest password that passes.
    EXPECT_TRUE(userPasswordRefusal(QStringLiteral("ANA"), QStringLiteral("abcdefghijk1")).isEmpty());
    // In order: eleven characters, no digit, no letter, a space, a tab, and the user's name inside
    // the password. The last is found although the name is ANA and the password has "ana".
    for (const QString& bad : {QStringLiteral("abcdefghij1"), QStringLiteral("abcdefghijkl"), QStringLiteral("123456789012"),
                               QStringLiteral("abcdef 123456"), QStringLiteral("abcdef\t123456"), QStringLiteral("my-ana-pass-12")})
        EXPECT_FALSE(userPasswordRefusal(QStringLiteral("ANA"), bad).isEmpty()) << qPrintable(bad);

    EXPECT_TRUE(rolePasswordRefusal(QStringLiteral("ABCDEFGHIJK1")).isEmpty());
    // Twenty-nine letters and one digit make thirty, the upper limit.
    EXPECT_TRUE(rolePasswordRefusal(QString(29, QLatin1Char('A')) + QLatin1Char('1')).isEmpty());
    // Eleven and thirty-one characters fall just outside the limits. The others have a valid
    // length but lack a digit or contain a hyphen or a quote, as role passwords take letters and
    // digits only.
    for (const QString& bad : {QStringLiteral("ABCDEFGHIJ1"), QString(30, QLatin1Char('A')) + QLatin1Char('1'),
                               QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ABCDEF-GHIJK1"), QStringLiteral("ABCDEF\"GHIJK1")})
        EXPECT_FALSE(rolePasswordRefusal(bad).isEmpty()) << qPrintable(bad);
}
