/*
 * Backs the engine's tests with SQLite functions that pose as package routines. The driver refuses
 * one password and otherwise builds a session, which registers the functions on the connection,
 * maps routine names to them and checks the one role it knows. Each session keeps its own code
 * value, while the call counter is shared by the whole process. Fixture binds a component to a
 * fresh connection and takes both down in the opposite order.
 */
#include "FakeErp.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/TQuery.h"

#include <sqlite3.h>

namespace velka::db::test {

namespace {

// PKG.DOUBLE_IT(x) = 2x; PKG.CURRENT_CODE = the session's code; PKG.SET_CODE(x) a procedure.
struct SessionState {
    qint64 code = 7;
};

// Never reset, so a test should compare the count before and after.
int g_doubleItCalls = 0;

void doubleIt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ++g_doubleItCalls;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, 2 * sqlite3_value_double(argv[0]));
}

void currentCode(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int64(ctx, static_cast<SessionState*>(sqlite3_user_data(ctx))->code);
}

void setCode(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A negative code is refused before the state is touched, so the previous code survives.
    if (sqlite3_value_int64(argv[0]) < 0) {
        sqlite3_result_error(ctx, "ORA-20001: code must not be negative", -1);
        return;
    }
    static_cast<SessionState*>(sqlite3_user_data(ctx))->code = sqlite3_value_int64(argv[0]);
    sqlite3_result_null(ctx);
}

class FakeSession : public EmbeddedSession {
public:
    explicit FakeSession(sqlite3* db)
    {
        sqlite3_create_function_v2(db, "fake_double_it", 1, SQLITE_UTF8, nullptr, doubleIt, nullptr, nullptr, nullptr);
        // SQLite keeps this raw address, so the session must stay where it is for as long as the
        // connection can call the functions.
        sqlite3_create_function_v2(db, "fake_current_code", 0, SQLITE_UTF8, &m_state, currentCode, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, "fake_set_code", 1, SQLITE_UTF8, &m_state, setCode, nullptr, nullptr, nullptr);
    }
    QString user() const override { return QStringLiteral("TESTER"); }
    std::optional<RoutineInfo> findRoutine(const QString& name) const override
    {
        // Case is dropped first: app.pkg.set_code finds fake_set_code. The number is the argument
        // count and must agree with the registration above; only the procedure has true.
        const QString n = name.toUpper();
        if (n == QLatin1String("APP.PKG.DOUBLE_IT") || n == QLatin1String("APP.DOUBLE_IT"))
            return RoutineInfo{QStringLiteral("fake_double_it"), 1, false};
        if (n == QLatin1String("APP.PKG.CURRENT_CODE"))
            return RoutineInfo{QStringLiteral("fake_current_code"), 0, false};
        if (n == QLatin1String("APP.PKG.SET_CODE"))
            return RoutineInfo{QStringLiteral("fake_set_code"), 1, true};
        return std::nullopt;
    }
    void setRole(const QString& role, const QString& password) override
    {
        if (role.toUpper() != QLatin1String("APP_ROLE"))
            throw EDatabaseError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(role.toUpper()));
        // The role ignores case, the password does not, and the flag is set only after both pass.
        if (password != QLatin1String("SECRET1"))
            throw EDatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role.toUpper()));
        roleEnabled = true;
    }
    bool roleEnabled = false;

private:
    SessionState m_state;
};

class FakeDriver : public EmbeddedDriver {
public:
    std::unique_ptr<EmbeddedSession> open(sqlite3* handle, const ConnectionParams& params) override
    {
        for (const QString& p : params) {
            if (p.compare(QLatin1String("PASSWORD=wrong"), Qt::CaseInsensitive) == 0)
                throw EDatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        }
        return std::make_unique<FakeSession>(handle);
    }
};

} // namespace

void registerFakeDriver()
{
    // A static local's initialiser runs once, even with several threads, so each fixture can call
    // this freely.
    static const bool once = [] {
        registerEmbeddedDriver(kDriver, std::make_shared<FakeDriver>());
        return true;
    }();
    (void)once;
}

Fixture::Fixture()
{
    registerFakeDriver();
    handle = Engine::instance().openDatabase(kDriver, {QStringLiteral("USER NAME=tester")});
    database = std::make_unique<TDatabase>();
    database->setDatabaseName(QStringLiteral("Data_Base"));
    database->setDriverName(kDriver);
    database->setHandle(handle);
    // exec finds the database by name, so the name and the handle must be set by now.
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR2(40), AMOUNT REAL, DT DATE, MEMO CLOB, PIC BLOB)"));
}

Fixture::~Fixture()
{
    // The component lets go of the handle while it is still open.
    database.reset();
    if (Engine::instance().isOpen(handle))
        Engine::instance().closeDatabase(handle);
}

void Fixture::exec(const QString& sql)
{
    TQuery q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(sql);
    q.ExecSQL();
}

int doubleItCalls()
{
    return g_doubleItCalls;
}

} // namespace velka::db::test
