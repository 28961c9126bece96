#include "erp/ErpSession.h"

#include "erp/Schema.h"

#include <sqlite3.h>

namespace velka::erp {

sqlite3_stmt* SessionState::statement(const char* sqlText)
{
    auto it = statements.find(sqlText);
    if (it == statements.end())
        it = statements.emplace(sqlText, sql::prepare(db, QByteArray(sqlText), true)).first;
    return it->second.get();
}

namespace {

// Owns one reference to the state for as long as SQLite keeps the anchor function,
// that is until the connection closes.
void releaseAnchor(void* p)
{
    delete static_cast<std::shared_ptr<SessionState>*>(p);
}

void anchorFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_null(ctx);
}

// The connected user, for the view VELKA.EMPRESAS_PERMITIDAS.
void connectedUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    const auto* state = static_cast<SessionState*>(sqlite3_user_data(ctx));
    const QByteArray user = state->user.toUtf8();
    sqlite3_result_text(ctx, user.constData(), int(user.size()), SQLITE_TRANSIENT);
}

// Called while a statement is compiled: an ERP schema is reachable only with the role enabled.
int authorize(void* p, int action, const char* arg3, const char*, const char* database, const char*)
{
    const auto* state = static_cast<const SessionState*>(p);
    if (state->roleEnabled())
        return SQLITE_OK;
    if (isErpSchema(database))
        return SQLITE_DENY;
    if (action == SQLITE_DETACH && isErpSchema(arg3))
        return SQLITE_DENY;
    return SQLITE_OK;
}

void registerFunction(sqlite3* db, const char* name, int argCount, int flags, void* data,
                      void (*fn)(sqlite3_context*, int, sqlite3_value**), void (*destroy)(void*) = nullptr)
{
    if (sqlite3_create_function_v2(db, name, argCount, SQLITE_UTF8 | flags, data, fn, nullptr, nullptr, destroy)
        != SQLITE_OK)
        sql::raise(db, "cannot register routine");
}

} // namespace

ErpSession::ErpSession(sqlite3* db, QString user, QHash<QString, PasswordHash> roles)
    : m_state(std::make_shared<SessionState>())
{
    m_state->db = db;
    m_state->user = user.toUpper();
    m_state->roles = std::move(roles);

    // The anchor is registered first; should a later step fail, SQLite still owns
    // the reference and frees it with the connection.
    registerFunction(db, "velka_sessao_ancora", 0, 0, new std::shared_ptr<SessionState>(m_state), anchorFunction,
                     releaseAnchor);
    registerFunction(db, "velka_usuario_conectado", 0, SQLITE_INNOCUOUS, m_state.get(), connectedUser);
    for (const auto& routine : packageRoutines())
        registerFunction(db, routine.sqliteName, routine.argCount, 0, m_state.get(), routine.function);

    sql::exec(db, "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY");
    installAuthorizer();
}

ErpSession::~ErpSession()
{
    m_state->alive = false;
    m_state->statements.clear();
}

void ErpSession::installAuthorizer()
{
    // Installing (again) also expires every compiled statement of the connection,
    // so a statement compiled under the previous role setting is checked anew.
    sqlite3_set_authorizer(m_state->db, authorize, m_state.get());
}

std::optional<db::RoutineInfo> ErpSession::findRoutine(const QString& qualifiedName) const
{
    const QByteArray wanted = qualifiedName.trimmed().toUpper().toUtf8();
    for (const auto& routine : packageRoutines()) {
        if (wanted == routine.oracleName)
            return db::RoutineInfo{QString::fromLatin1(routine.sqliteName), routine.argCount, routine.procedure};
    }
    return std::nullopt;
}

void ErpSession::setRole(const QString& role, const QString& password)
{
    const QString name = role.trimmed().toUpper();
    if (name == QLatin1String("NONE")) {
        m_state->enabledRole.clear();
        installAuthorizer();
        return;
    }
    const auto it = m_state->roles.constFind(name);
    if (it == m_state->roles.constEnd())
        sql::raise(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(name));
    if (!verifyPassword(password, it.value()))
        sql::raise(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(name));
    m_state->enabledRole = name;
    installAuthorizer();
}

} // namespace velka::erp
