#include "tests/support/TestFixture.h"
#include "erp/SessionCalls.h"

#include "erp/ErpDriver.h"
#include "erp/Passwords.h"
#include "erp/Schema.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QAtomicInt>

namespace velka::erp {

ConnectionSettings createEmptyDatabase(const QString& dir, const TestDatabaseOptions& options)
{
    ConnectionSettings settings;
    settings.user = options.user.toUpper();
    settings.password = randomUserPassword();
    settings.rolePassword = randomRolePassword();

    DatabaseSetup setup;
    setup.hashIterations = options.hashIterations;
    setup.rolePassword = settings.rolePassword;
    setup.users.append({settings.user, settings.password, options.companies});
    for (DatabaseUser user : options.moreUsers) {
        user.name = user.name.toUpper();
        if (user.password.isEmpty())
            user.password = randomUserPassword();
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
}

TestDatabase::~TestDatabase()
{
    auto& engine = db::Engine::instance();
    for (db::DbHandle handle : m_handles) {
        if (engine.isOpen(handle))
            engine.closeDatabase(handle);
    }
}

QStringList TestDatabase::connectionParams() const
{
    return erp::connectionParams(path(), m_settings.user, m_settings.password);
}

void TestDatabase::exec(const QString& sqliteSql) const
{
    const sql::Connection db = adminConnection();
    sql::exec(db.get(), sqliteSql.toUtf8());
}

sql::Connection TestDatabase::adminConnection() const
{
    sql::Connection db = sql::open(QStringLiteral(":memory:"), true);
    attachSchemas(db.get(), path());
    return db;
}

db::DbHandle TestDatabase::openHandle(bool withRole, db::Session* session)
{
    auto& engine = db::Engine::instance();
    db::Session& owner = session ? *session : engine.defaultSession();
    const db::DbHandle handle = engine.openDatabase(owner, QString::fromLatin1(ErpDriverName), connectionParams());
    m_handles.push_back(handle);
    if (withRole) {
        // A short-lived component of the same session borrows the handle to run SET ROLE.
        static QAtomicInt counter;
        db::TDatabase borrower;
        borrower.setSessionName(owner.name());
        borrower.setDatabaseName(QStringLiteral("velka_test_fixture_%1").arg(counter.fetchAndAddRelaxed(1)));
        borrower.setHandle(handle);
        velka::erp::enableRole(borrower, m_settings.role, m_settings.rolePassword);
        borrower.setHandle(db::NoHandle);
    }
    return handle;
}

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
