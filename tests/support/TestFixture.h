#pragma once
// Fresh embedded ERP databases for tests: an empty schema folder in a temporary
// folder, its users and role with random passwords, its settings file, and
// connections through the engine with the role already enabled. Tests insert
// the rows they need; nothing depends on the demo data.
//
//   velka::erp::registerErpDriver();                  // once per test program
//   velka::erp::TestDatabase fx({.companies = {1, 2}});
//   fx.exec("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')");
//   auto db = fx.openDatabase("Data_Base");            // a TDatabase, connected, role on
//   db::DbHandle h = fx.openHandle();                  // or a bare handle (closed by the fixture)
//
// With VELKA_TEST_PG_CLUSTER naming a throwaway server cluster (scripts/pg-cluster.sh),
// the same fixture serves the server engine: before the first connection (and again
// after exec() changed the files) the folder is loaded into a database of its own on
// that server, and the settings file points at it. Fixture users keep their names;
// their passwords are derived from the cluster's own secret, so fixtures of parallel
// test programs agree on the login roles they share.
#include "erp/DatabaseFolder.h"
#include "erp/SessionCalls.h"
#include "erp/Settings.h"
#include "erp/Sqlite.h"
#include "platform/db/Engine.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace velka::db {
class TDatabase;
}

namespace velka::erp {

struct TestDatabaseOptions {
    QString user = QStringLiteral("TESTE");
    QList<int> companies = {1};        // VELKA.EMPRESAS_PERMITIDAS of the user
    QList<DatabaseUser> moreUsers;     // further users; an empty password gets a random one
    int hashIterations = 1000;         // low: tests open many connections
};

// Writes a fresh database folder with its settings file into dir (which must
// exist and hold no database) and returns the settings.
ConnectionSettings createEmptyDatabase(const QString& dir, const TestDatabaseOptions& options = {});

class TestDatabase {
public:
    explicit TestDatabase(const TestDatabaseOptions& options = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    QString path() const { return m_dir.path(); }
    const ConnectionSettings& settings() const { return m_settings; }
    // The engine's parameter list for the fixture user ("SERVER NAME", "USER NAME", "PASSWORD").
    QStringList connectionParams() const;

    // Runs plain SQLite statements on the folder's files, all schemas attached and
    // no access gate: the quick way to insert a fixture. Dates are text
    // 'YYYY-MM-DD HH:MM:SS'.
    void exec(const QString& sqliteSql) const;
    // A SQLite connection on the folder with every schema attached (no gate), for
    // prepared inserts of larger fixtures.
    sql::Connection adminConnection() const;
    // Runs writer on such a connection inside one transaction (all or nothing);
    // like exec(), a change reaches the server at once when the fixture is there.
    void write(const std::function<void(sqlite3*)>& writer) const;

    // A connection of the engine in a session (the default one unless given), logged
    // on as the fixture user, the role enabled unless told otherwise. The fixture
    // closes it when it is destroyed, if nobody did before.
    db::DbHandle openHandle(bool enableRole = true, db::Session* session = nullptr);

    // A TDatabase named databaseName (default session, driver "ORACLE", the
    // fixture's parameters) connected on a connection of its own, the role enabled
    // unless told otherwise. Destroy it before the fixture.
    std::unique_ptr<db::TDatabase> openDatabase(const QString& databaseName = QStringLiteral("Data_Base"),
                                                bool enableRole = true);

    // The libpq address of the fixture's server database as its creator (the test
    // cluster's superuser) reaches it; empty on the embedded engine.
    QString adminAddress() const;

    // True when the fixtures of this process run on the server engine.
    static bool onServer();

private:
    // Loads the folder into its server database when the server engine is in use.
    void publish() const;

    QTemporaryDir m_dir;
    mutable bool m_published = false;
    mutable bool m_dirty = true;
    QString m_serverAddress;
    ConnectionSettings m_settings;
    std::vector<db::DbHandle> m_handles;
};

} // namespace velka::erp
