/*
 * Builds throwaway databases for tests: a temporary folder of SQLite files with its settings file
 * and, when VELKA_TEST_PG_CLUSTER is set, a PostgreSQL database filled from them. The files are
 * written first in both cases. Opening a connection for writing marks them as changed, and publish
 * carries the change to the server before connection parameters are handed out or, once the server
 * database exists, right after exec or write.
 */
#include "tests/support/TestFixture.h"
#include "erp/SessionCalls.h"

#include "erp/ErpDriver.h"
#include "erp/Passwords.h"
#include "erp/Schema.h"
#include "erp/ServerDatabase.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

namespace velka::erp {

namespace {

// The cluster folder of the server engine's fixtures, or empty.
QString clusterDir()
{
    return qEnvironmentVariable("VELKA_TEST_PG_CLUSTER");
}

// A login's password on the test cluster: the same for every fixture of that user.
QString clusterPassword(const QString& user)
{
    // PostgreSQL logins belong to the whole cluster, not to one database, so separate test
    // processes must arrive at the same password. Each derives it from the cluster's secret and
    // the user name and keeps the first 24 hex digits.
    QFile secret(clusterDir() + QStringLiteral("/superuser.password"));
    if (!secret.open(QIODevice::ReadOnly))
        sql::raise(QStringLiteral("Cannot read the test cluster's secret: %1").arg(secret.errorString()));
    return QString::fromLatin1(
        QCryptographicHash::hash(secret.readAll() + "/" + user.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

QString userPassword(const QString& user)
{
    return clusterDir().isEmpty() ? randomUserPassword() : clusterPassword(user);
}

} // namespace

ConnectionSettings createEmptyDatabase(const QString& dir, const TestDatabaseOptions& options)
{
    ConnectionSettings settings;
    // Upper case comes before the password, because the derived one depends on the exact spelling
    // of the name.
    settings.user = options.user.toUpper();
    settings.password = userPassword(settings.user);
    settings.rolePassword = randomRolePassword();

    settings.administrator = {QString::fromLatin1(AdministratorName), randomUserPassword(), true};

    DatabaseSetup setup;
    setup.hashIterations = options.hashIterations;
    setup.rolePassword = settings.rolePassword;
    setup.administrator = settings.administrator;
    setup.users.append({settings.user, settings.password, options.companies});
    // Works on a copy, since the options are const. A password given by the test is kept; an empty
    // one is filled in, and the settings receive the same value as the database.
    for (DatabaseUser user : options.moreUsers) {
        user.name = user.name.toUpper();
        if (user.password.isEmpty())
            user.password = userPassword(user.name);
        setup.users.append(user);
        settings.otherUsers.append({user.name, user.password});
    }
    createDatabaseFolder(dir, setup);
    writeSettingsFile(dir, settings);
    return settings;
}

TestDatabase::TestDatabase(const TestDatabaseOptions& options)
{
    if (!m_dir.isValid())
        sql::raise(QStringLiteral("Cannot create a temporary folder: %1").arg(m_dir.errorString()));
    registerErpDriver();
    m_settings = createEmptyDatabase(m_dir.path(), options);
    // Only the address is put together here; the database itself is made by the first publish.
    if (onServer()) {
        static QAtomicInt counter;
        const QString dir = clusterDir();
        QFile conninfo(dir + QStringLiteral("/conninfo"));
        if (!conninfo.open(QIODevice::ReadOnly))
            sql::raise(QStringLiteral("No test cluster in %1: %2").arg(dir, conninfo.errorString()));
        qputenv("PGPASSFILE", (dir + QStringLiteral("/pgpass")).toUtf8());
        // The process id and a counter keep names apart between parallel test programs and between
        // fixtures of one program: the first server fixture of process 4242 gets velka_t4242_0.
        m_serverAddress = QString::fromUtf8(conninfo.readAll()).trimmed()
            + QStringLiteral(" dbname=velka_t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    }
}

// Closes the handles before dropping the database, as PostgreSQL by default refuses to drop one
// that is in use. A test may have closed a handle itself, hence the isOpen check. A failed drop is
// swallowed because an exception leaving a destructor ends the program.
TestDatabase::~TestDatabase()
{
    auto& engine = db::Engine::instance();
    for (db::DbHandle handle : m_handles) {
        if (engine.isOpen(handle))
            engine.closeDatabase(handle);
    }
    if (m_published) {
        try {
            dropServerDatabase(m_serverAddress);
        } catch (...) {
            // The throwaway cluster goes away with its databases.
        }
    }
}

QString TestDatabase::adminAddress() const
{
    publish();
    return m_serverAddress;
}

bool TestDatabase::onServer()
{
    return !clusterDir().isEmpty();
}

void TestDatabase::publish() const
{
    if (!onServer() || !m_dirty)
        return;
    if (m_published) {
        // Open connections keep working and see the new rows.
        reloadServerRows(m_serverAddress, path());
    } else {
        createServerDatabase(m_serverAddress, path(), 1000);
        // From here on, clients that read this folder's settings are sent to the server.
        setSettingsServer(path(), serverAddressForClients(m_serverAddress));
        m_published = true;
    }
    // Cleared last: if a call above throws, the rows still count as unsent and the next publish
    // tries again.
    m_dirty = false;
}

QStringList TestDatabase::connectionParams() const
{
    publish();
    return erp::connectionParams(path(), m_settings.user, m_settings.password);
}

void TestDatabase::exec(const QString& sqliteSql) const
{
    {
        // The block closes the connection before publish reads the files.
        const sql::Connection db = adminConnection();
        sql::exec(db.get(), sqliteSql.toUtf8());
    }
    // Once on the server, a change reaches it at once, as it does on the embedded files.
    if (m_published)
        publish();
}

void TestDatabase::write(const std::function<void(sqlite3*)>& writer) const
{
    {
        // Closing the connection without COMMIT rolls back whatever a throwing writer left.
        const sql::Connection db = adminConnection();
        sql::exec(db.get(), "BEGIN");
        writer(db.get());
        sql::exec(db.get(), "COMMIT");
    }
    // Before the first publish nothing is sent: the rows wait in the files until connection
    // parameters or the server address are asked for.
    if (m_published)
        publish();
}

sql::Connection TestDatabase::adminConnection() const
{
    // Whatever is written through it reaches the server with the next connection.
    m_dirty = true;
    // The main database is an empty one in memory; the fixture's files are attached to it, so that
    // names such as VELKA_FIN.TITULO_PAGAR carry their schema.
    sql::Connection db = sql::open(QStringLiteral(":memory:"), true);
    attachSchemas(db.get(), path());
    return db;
}

db::DbHandle TestDatabase::openHandle(bool withRole, db::Session* session)
{
    auto& engine = db::Engine::instance();
    db::Session& owner = session ? *session : engine.defaultSession();
    const db::DbHandle handle = engine.openDatabase(owner, QString::fromLatin1(ErpDriverName), connectionParams());
    // Recorded before the role is enabled, so the destructor closes the handle even if that step
    // throws.
    m_handles.push_back(handle);
    if (withRole) {
        // A short-lived component of the same session borrows the handle to run SET ROLE.
        static QAtomicInt counter;
        db::TDatabase borrower;
        borrower.setSessionName(owner.name());
        borrower.setDatabaseName(QStringLiteral("velka_test_fixture_%1").arg(counter.fetchAndAddRelaxed(1)));
        borrower.setHandle(handle);
        velka::erp::enableRole(borrower, m_settings.role, m_settings.rolePassword);
        // Takes the handle back before the borrower is destroyed, as the connection must outlive
        // it.
        borrower.setHandle(db::NoHandle);
    }
    return handle;
}

// The caller owns the result and should free it before the fixture, whose destructor closes only
// the handles made by openHandle.
std::unique_ptr<db::TDatabase> TestDatabase::openDatabase(const QString& databaseName, bool withRole)
{
    auto database = std::make_unique<db::TDatabase>();
    database->setDatabaseName(databaseName);
    database->setDriverName(QString::fromLatin1(ErpDriverName));
    database->setParams(connectionParams());
    database->Open();
    if (withRole)
        velka::erp::enableRole(*database, m_settings.role, m_settings.rolePassword);
    return database;
}

} // namespace velka::erp
