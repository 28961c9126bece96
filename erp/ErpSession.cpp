#include "erp/ErpSession.h"

#include "erp/AccessStore.h"
#include "erp/Schema.h"

#include <QCollator>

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

// Called while a statement is compiled; refuses what it cannot judge.
int authorize(void* p, int action, const char* arg3, const char* arg4, const char* database, const char* context)
{
    const auto* state = static_cast<const SessionState*>(p);
    try {
        return authorizeAction(state->access, action, arg3, arg4, database, context);
    } catch (...) {
        return SQLITE_DENY; // out of memory while judging: nothing may unwind through SQLite
    }
}

// Where the ERP schemas' unqualified names resolve and which of their objects are views.
void mapSchemaObjects(sqlite3* db, AccessState& access)
{
    for (const QString& schema : schemaNames()) {
        // The schema name is one of our own constants.
        const auto q = sql::prepare(db, "SELECT upper(name), type FROM " + schema.toLatin1()
                                            + ".sqlite_master WHERE type IN ('table', 'view')");
        sql::Use use(q.get());
        while (use.step()) {
            const QString name = use.text(0);
            if (!access.unqualified.contains(name))
                access.unqualified.insert(name, schema);
            if (use.text(1) == QLatin1String("view"))
                access.views.insert(name, schema);
        }
    }
}

void registerFunction(sqlite3* db, const char* name, int argCount, int flags, void* data,
                      void (*fn)(sqlite3_context*, int, sqlite3_value**), void (*destroy)(void*) = nullptr)
{
    if (sqlite3_create_function_v2(db, name, argCount, SQLITE_UTF8 | flags, data, fn, nullptr, nullptr, destroy)
        != SQLITE_OK)
        sql::raise(db, "cannot register routine");
}

} // namespace

ErpSession::ErpSession(sqlite3* db, QString folder, QString user, QHash<QString, PasswordHash> roles,
                       bool administrator)
    : m_state(std::make_shared<SessionState>())
{
    m_state->db = db;
    m_state->folder = std::move(folder);
    m_state->user = user.toUpper();
    m_state->roles = std::move(roles);
    m_state->access.administrator = administrator;
    // No extension loading, no native pointers out of fts3_tokenizer, no writes to the
    // schema tables even by the administrator (PRAGMA writable_schema is refused anyway).
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    mapSchemaObjects(db, m_state->access);

    // The anchor is registered first; should a later step fail, SQLite still owns
    // the reference and frees it with the connection.
    registerFunction(db, "velka_sessao_ancora", 0, 0, new std::shared_ptr<SessionState>(m_state), anchorFunction,
                     releaseAnchor);
    registerFunction(db, "velka_usuario_conectado", 0, SQLITE_INNOCUOUS, m_state.get(), connectedUser);
    for (const auto& routine : packageRoutines())
        registerFunction(db, routine.sqliteName, routine.argCount, 0, m_state.get(), routine.function);

    sql::exec(db, "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY");
    // The schemas are open: from here on no ATTACH, no schema change, only the privileges.
    m_state->access.sealed = true;
    installAuthorizer();
}

void ErpSession::checkStatement(const QByteArray& sqliteText) const
{
    const AccessState& access = m_state->access;
    if (!access.sealed || access.administrator || access.routineDepth > 0)
        return;
    if (!localNameOfView(access, QString::fromUtf8(sqliteText)).isEmpty())
        sql::raise(QStringLiteral("ORA-01031: insufficient privileges"));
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

std::unique_ptr<db::EmbeddedSession> ErpSession::openSibling(sqlite3* handle) const
{
    openSchemas(handle, m_state->folder, SchemaReads::SmallCache);
    auto sibling = std::make_unique<ErpSession>(handle, m_state->folder, m_state->user, m_state->roles,
                                                m_state->access.administrator);
    updateSibling(*sibling);
    return sibling;
}

void ErpSession::updateSibling(db::EmbeddedSession& sibling) const
{
    SessionState& to = *static_cast<ErpSession&>(sibling).m_state;
    to.company = m_state->company;
    if (m_state->nlsParametersSet && !to.nlsParametersSet) {
        to.nlsParametersSet = true;
        // A collator of its own: the sibling is used on another thread.
        if (m_state->linguisticSort)
            to.linguisticSort = std::make_shared<const QCollator>(m_state->linguisticSort->locale());
    }
    if (to.enabledRole != m_state->enabledRole) {
        to.enabledRole = m_state->enabledRole;
        to.access.roleEnabled = m_state->access.roleEnabled;
        static_cast<ErpSession&>(sibling).installAuthorizer();
    }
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
        m_state->access.roleEnabled = false;
        installAuthorizer();
        return;
    }
    const auto it = m_state->roles.constFind(name);
    if (it == m_state->roles.constEnd())
        sql::raise(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(name));
    if (!verifyPassword(password, it.value()))
        sql::raise(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(name));
    m_state->enabledRole = name;
    m_state->access.roleEnabled = name == QLatin1String(ErpRole);
    installAuthorizer();
}

} // namespace velka::erp
