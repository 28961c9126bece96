// Logon, the role gate on the ERP schemas, the connected user and the companies
// the user may see, through the engine as every program reaches the database.
#include "ErpTestSupport.h"

#include "erp/Schema.h"
#include "erp/Settings.h"
#include "erp/Sqlite.h"
#include "platform/db/Connection.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velka;
using namespace erptest;

namespace {

// Drives throwaway fixture databases through logon, the role gate, per-user company visibility and
// the settings file. A test builds its own TestDatabase or temporary folder, reaches the data
// through connect() or the fixture's openDatabase(), and uses errorOf to turn a raised error into
// text, where an empty string means success. Control runs in a fixed order: the driver is
// registered, the user logs on, the role is enabled, and only then do the ERP schemas answer.
// Several tests stop between those stages to see what is refused there.
class Access : public ::testing::Test {
protected:
    // gtest runs this before each test, so registration repeats within one process and has to
    // tolerate that. It must come before connect(), which selects the driver by name.
    void SetUp() override { erp::registerErpDriver(); }

    // A TDatabase with a connection of its own from the given parameters.
    std::unique_ptr<db::TDatabase> connect(const QStringList& params)
    {
        auto database = std::make_unique<db::TDatabase>();
        database->setDatabaseName(QStringLiteral("access_test"));
        database->setDriverName(QStringLiteral("ORACLE"));
        database->setParams(params);
        // A refused logon raises here. The unique_ptr then frees the object during unwinding and
        // the caller receives no database, only the error that errorOf reports.
        database->Open();
        return database;
    }
};

} // namespace

TEST_F(Access, LogonChecksUserAndPassword)
{
    // The extra user is registered in lower case with a mixed-case password, which lets the table
    // below test the case rules for names and passwords separately.
    erp::TestDatabase fx({.moreUsers = {{QStringLiteral("auditor"), QStringLiteral("Aud1tor-pw"), {}}}});
    const QString dir = fx.path();
    // One message serves each kind of refusal, so a caller cannot tell an unknown user from a
    // wrong password.
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    struct Case {
        const char* label;
        QString user;
        QString password;
        bool ok;
    };
    // User names match in either case and passwords match exactly: "AUDITOR" logs on for the user
    // added as "auditor", while "AUD1TOR-PW" fails against "Aud1tor-pw". A password is also tied
    // to its own user, so the auditor's does not open the fixture user's account.
    const Case cases[] = {
        {"fixture user", fx.settings().user, fx.settings().password, true},
        {"user name in lower case", fx.settings().user.toLower(), fx.settings().password, true},
        {"second user", QStringLiteral("AUDITOR"), QStringLiteral("Aud1tor-pw"), true},
        {"wrong password", fx.settings().user, fx.settings().password + QLatin1Char('x'), false},
        {"password of another user", fx.settings().user, QStringLiteral("Aud1tor-pw"), false},
        {"password in other case", QStringLiteral("AUDITOR"), QStringLiteral("AUD1TOR-PW"), false},
        {"unknown user", QStringLiteral("NINGUEM"), fx.settings().password, false},
        {"empty user", QString(), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The returned database is discarded at once, so an accepted logon closes again before the
        // next case starts.
        const QString error = errorOf([&] { connect(erp::connectionParams(dir, c.user, c.password)); });
        EXPECT_EQ(error, c.ok ? QString() : denied);
    }
}

TEST_F(Access, FolderWithoutDatabaseIsRefused)
{
    QTemporaryDir empty;
    EXPECT_EQ(errorOf([&] { connect(erp::connectionParams(empty.path(), QStringLiteral("X"), QStringLiteral("Y"))); }),
              QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
    // With neither folder nor password among the parameters, opening must still fail; the wording
    // is left open.
    EXPECT_FALSE(errorOf([&] { connect({QStringLiteral("USER NAME=X")}); }).isEmpty());
}

TEST_F(Access, DatabaseWithAFileGoneNamesThatFile)
{
    for (const char* gone : {"velka_fin.db", "velka_acesso.db"}) {
        // A fresh fixture per pass, because the deletion ruins the folder and the second pass must
        // lack only its own file.
        erp::TestDatabase fx;
        const QString path = QDir(fx.path()).filePath(QLatin1String(gone));
        ASSERT_TRUE(QFile::remove(path));
        const QString error = errorOf([&] { connect(erp::connectionParams(fx.path(), fx.settings().user, fx.settings().password)); });
        EXPECT_TRUE(error.startsWith(QLatin1String("ORA-12154"))) << error.toStdString();
        // The full path and the system's reason are both required, so that an operator knows which
        // of the several files to restore.
        EXPECT_TRUE(error.contains(path + QStringLiteral(": No such file or directory"))) << error.toStdString();
    }
}

// A schema file that another program shortens while a statement reads it ends the
// statement with an error; the process lives on (a page past the new end of a
// memory-mapped file would be a SIGBUS).
TEST_F(Access, FileShrunkUnderAStatementIsAnError)
{
    erp::TestDatabase fx;
    // Makes the file large enough to cut: each name is the row number padded with zeros to 200
    // characters, so 20000 rows hold about 4,000,000 characters, well over the 2 MiB asserted
    // below.
    fx.write([](sqlite3* db) {
        const auto insert = erp::sql::prepare(db, "INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) "
                                                  "VALUES (?1, printf('%0200d', ?1))");
        for (int i = 1; i <= 20000; ++i)
            erp::sql::Use(insert.get()).bind(1, i).run();
    });
    const QString path = QDir(fx.path()).filePath(QStringLiteral("velka_mat.db"));
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 2 * 1024 * 1024);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    // Declared before the statement, so that destruction in reverse order releases the statement
    // ahead of its connection.
    const erp::sql::Connection db(raw);
    erp::openSchemas(db.get(), fx.path());
    // Stepped directly through SQLite rather than the engine, because the test needs to halt
    // between two rows.
    const auto read = erp::sql::prepare(db.get(), "SELECT RAZAO_SOCIAL FROM VELKA_MAT.FORNECEDOR");
    // The first step leaves the statement open in mid-read; truncating before it would test
    // opening a short file instead.
    ASSERT_EQ(sqlite3_step(read.get()), SQLITE_ROW);
    // Keeps the first third of the file, so the scan has pages left to read before it meets the
    // missing ones.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size / 3), 0);
    int rc = SQLITE_ROW;
    // Starts at one because the step above has already returned a row.
    int rows = 1;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW)
        ++rows;
    // SQLITE_DONE would mean that a cut-off table passed for a complete result, which is worse
    // than an error.
    EXPECT_NE(rc, SQLITE_DONE) << rows << " rows";
    EXPECT_LT(rows, 20000);
}

TEST_F(Access, ErpSchemasAnswerOnlyAfterTheRoleIsEnabled)
{
    erp::TestDatabase fx;
    // The index quote is dated 2026-01-02 but looked up with SYSDATE further down, so the routine
    // has to carry the 5.25 forward to later days.
    fx.exec("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa Um');"
            "INSERT INTO VELKA_FIN.COTACAO_INDICE VALUES (2, '2026-01-02 00:00:00', 5.25);");
    // The false leaves the role off. Tests that omit the argument get a connection whose role is
    // already enabled.
    auto database = fx.openDatabase(QStringLiteral("access_test"), false);

    // Before SET ROLE: tables, views and routines that read tables are refused;
    // DUAL, USER and the session routines work (the host sets the session up first).
    const char* refused[] = {
        "select razao_social from velka_fis.empresa",
        "select count(*) from velka.empresas_permitidas",
        "select count(*) from velka.velka_session",
        "select VELKA_FIN.VALOR_INDICE(2, SYSDATE) from dual",
    };
    // Entries 0 and 3 are run again by index once the role is on, so reordering the list changes
    // what those later checks mean.
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(errorOf([&] { engineScalar(*database, QString::fromLatin1(sql)); }).isEmpty());
    }
    // Writing is gated as well as reading.
    EXPECT_FALSE(errorOf([&] { engineExec(*database, QStringLiteral("delete from velka_fis.empresa")); }).isEmpty());
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select user from dual")).toString(), fx.settings().user);
    // The company is bound as the double 4.0 and read back as the integer 4, all before the role
    // is enabled.
    engineExec(*database, QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(:e); END;"), {{QStringLiteral("e"), 4.0}});
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select VELKA.PKG_VELKA.Get_Empresa from dual")).toInt(), 4);

    // Wrong role password, unknown role: Oracle's messages, still refused afterwards.
    EXPECT_EQ(errorOf([&] { erp::enableRole(*database, QStringLiteral("VELKA_USER"), QStringLiteral("WRONG")); }),
              QStringLiteral("ORA-01979: missing or invalid password for role 'VELKA_USER'"));
    // The password given is the right one for the fixture's role, so the refusal can only come
    // from the role name.
    EXPECT_EQ(errorOf([&] { erp::enableRole(*database, QStringLiteral("DBA"), fx.settings().rolePassword); }),
              QStringLiteral("ORA-01924: role 'DBA' not granted or does not exist"));
    // A failed attempt must not leave the gate half open.
    EXPECT_FALSE(errorOf([&] { engineScalar(*database, QString::fromLatin1(refused[0])); }).isEmpty());

    // The right password opens every schema.
    erp::enableRole(*database, QStringLiteral("velka_user"), fx.settings().rolePassword);
    EXPECT_EQ(engineScalar(*database, QString::fromLatin1(refused[0])).toString(), QStringLiteral("Empresa Um"));
    EXPECT_DOUBLE_EQ(engineScalar(*database, QString::fromLatin1(refused[3])).toDouble(), 5.25);
}

TEST_F(Access, DisablingTheRoleRefusesStatementsCompiledBefore)
{
    erp::TestDatabase fx;
    fx.exec("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa Um')");
    auto database = fx.openDatabase(QStringLiteral("access_test"));
    db::TQuery q;
    q.setDatabaseName(database->DatabaseName());
    q.setSql(QStringLiteral("select razao_social from velka_fis.empresa"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Empresa Um"));
    q.Close();

    // The same query object reuses its compiled statement; the gate must still apply.
    auto* session = dynamic_cast<erp::ErpSession*>(database->connection()->embeddedSession());
    // The cast yields null when the connection's session is of another type; the assertion stops
    // the test before setRole would dereference it.
    ASSERT_NE(session, nullptr);
    // NONE switches the role off, as Oracle's SET ROLE NONE does, while the connection and the
    // query object stay alive.
    session->setRole(QStringLiteral("NONE"), QString());
    EXPECT_FALSE(errorOf([&] { q.Open(); }).isEmpty());
}

TEST_F(Access, PermittedCompaniesFollowTheConnectedUser)
{
    // The two users get disjoint companies, 1 and 3 against 2, so a row leaking from one to the
    // other changes a count.
    erp::TestDatabase fx({.companies = {1, 3},
                          .moreUsers = {{QStringLiteral("outro"), QString(), {2}}}});
    const QString sql = QStringLiteral("select count(*) from velka.empresas_permitidas where codigo_empresa in (1, 3)");
    auto mine = fx.openDatabase(QStringLiteral("access_test"));
    EXPECT_EQ(engineScalar(*mine, sql).toInt(), 2);
    // The filtered and the unfiltered count both give 2, which together prove that 1 and 3 are
    // visible and nothing else is.
    EXPECT_EQ(engineScalar(*mine, QStringLiteral("select count(*) from velka.empresas_permitidas")).toInt(), 2);
    // Closed first, because the second connection takes the same database name.
    mine.reset();

    const auto& other = fx.settings().otherUsers.at(0);
    auto theirs = connect(erp::connectionParams(fx.path(), other.name, other.password));
    // The role belongs to a session, so this new connection has to enable it for itself.
    erp::enableRole(*theirs, fx.settings().role, fx.settings().rolePassword);
    EXPECT_EQ(engineScalar(*theirs, QStringLiteral("select user from dual")).toString(), QStringLiteral("OUTRO"));
    EXPECT_EQ(engineScalar(*theirs, sql).toInt(), 0);
    EXPECT_EQ(engineScalar(*theirs, QStringLiteral("select max(codigo_empresa) from velka.empresas_permitidas")).toInt(), 2);
}

TEST_F(Access, SettingsFileIsPrivateAndRoundTrips)
{
    QTemporaryDir dir;
    erp::ConnectionSettings s;
    s.user = QStringLiteral("DEMO");
    // Equals sign, semicolon, quotes and backslash are characters that key-value files often treat
    // as syntax; they must come back unchanged.
    s.password = QStringLiteral("p=w;\"q\"\\x");
    s.rolePassword = QStringLiteral("ABC123");
    s.defaultCompany = 3;
    s.otherUsers = {{QStringLiteral("AUDITOR"), QStringLiteral("a,b")}};
    erp::writeSettingsFile(dir.path(), s);

    QFile file(erp::settingsFilePath(dir.path()));
    // Masks out the owner's bits and demands that nothing remains: mode 0600 passes, 0640 fails
    // through ReadGroup.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const erp::ConnectionSettings back = erp::readSettingsFile(dir.path());
    EXPECT_EQ(back.user, s.user);
    EXPECT_EQ(back.password, s.password);
    // The role was never assigned above, so this is the default surviving the round trip.
    EXPECT_EQ(back.role, QStringLiteral("VELKA_USER"));
    EXPECT_EQ(back.rolePassword, s.rolePassword);
    EXPECT_EQ(back.defaultCompany, 3);
    // Asserted because the next line indexes the first entry.
    ASSERT_EQ(back.otherUsers.size(), 1);
    EXPECT_EQ(back.otherUsers[0].password, QStringLiteral("a,b"));

    // The access file keeps hashes only: no password appears in any file but the settings.
    erp::TestDatabase fx;
    for (const char* name : {"velka_acesso.db", "velka.db"}) {
        QFile f(fx.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(fx.settings().password.toUtf8())) << name;
        EXPECT_FALSE(bytes.contains(fx.settings().rolePassword.toUtf8())) << name;
    }
}

// A settings file that this account may not reach (another account's folder, kept to
// itself) is reported with the system's reason, not as missing.
TEST_F(Access, UnreachableSettingsFileSaysWhy)
{
    QTemporaryDir dir; // mode 0700
    erp::ConnectionSettings s;
    s.user = QStringLiteral("DEMO");
    erp::writeSettingsFile(dir.path(), s);
    // Reads anew on each call, so the same lambda serves before and after the folder's mode
    // changes.
    const auto message = [&] { return errorOf([&] { erp::readSettingsFile(dir.path()); }); };

    // The control case: the file reads while the folder is reachable, so the later failure is down
    // to access alone.
    EXPECT_TRUE(message().isEmpty());
    EXPECT_TRUE(errorOf([&] { erp::readSettingsFile(dir.filePath(QStringLiteral("nada"))); })
                    .startsWith(QLatin1String("Settings file not found")));

    QString refused;
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0);
        // The mode goes back to 0700 straight afterwards, or QTemporaryDir could not remove the
        // folder's contents.
        refused = message();
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    } else {
        // Root reads everything: the attempt is made as another account, in a child.
        const erptest::ChildRun run = erptest::runInChild([&](QByteArray& text) {
            // The group goes first, since a process that has given up user 0 may no longer change
            // its group. Real, effective and saved ids are all replaced, which cannot be undone
            // and is why a child does it.
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                return 2;
            text = message().toUtf8();
            return 0;
        });
        // Status 2 from the child means the change of account failed, in which case the text would
        // prove nothing.
        ASSERT_TRUE(run.exited && run.status == 0) << run.status;
        refused = QString::fromUtf8(run.text);
    }
    EXPECT_TRUE(refused.contains(QLatin1String("Permission denied"))) << refused.toStdString();
    EXPECT_FALSE(refused.contains(QLatin1String("not found"))) << refused.toStdString();
}
