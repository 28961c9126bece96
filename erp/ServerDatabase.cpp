#include "erp/ServerDatabase.h"

#include "erp/AccessRules.h"
#include "erp/Passwords.h"
#include "erp/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/db/PgDialectSql.h"
#include "platform/db/SqlLexer.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDir>
#include <QLocale>
#include <QThread>
#include <QHash>
#include <QSet>

#include <array>
#include <memory>
#include <vector>

namespace velka::erp {

extern const char serverRoutinesSql[];
extern const char serverAccessSql[];

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw Exception(message);
}

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString lastError(PGconn* c, PGresult* r = nullptr)
{
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return QString::fromUtf8(primary ? primary : PQerrorMessage(c)).trimmed();
}

void exec(PGconn* c, const QByteArray& sql)
{
    Result r(PQexec(c, sql.constData()));
    const ExecStatusType s = PQresultStatus(r.get());
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fail(QStringLiteral("server: %1").arg(lastError(c, r.get())));
}

// The address's keywords, with some replaced (a null value drops the keyword).
Conn connect(const QString& address, const QHash<QByteArray, QByteArray>& overrides)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.toUtf8().constData(), &error);
    if (!options) {
        const QString message = QString::fromUtf8(error ? error : "invalid address").trimmed();
        PQfreemem(error);
        fail(QStringLiteral("server address: %1").arg(message));
    }
    std::vector<QByteArray> keys, values;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && !overrides.contains(o->keyword)) {
            keys.emplace_back(o->keyword);
            values.emplace_back(o->val);
        }
    }
    PQconninfoFree(options);
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (!it.value().isNull()) {
            keys.push_back(it.key());
            values.push_back(it.value());
        }
    }
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    Conn c(PQconnectdbParams(k.data(), v.data(), 0));
    if (!c || PQstatus(c.get()) != CONNECTION_OK)
        fail(QStringLiteral("cannot connect to the server: %1").arg(c ? lastError(c.get()) : QStringLiteral("out of memory")));
    return c;
}

QByteArray databaseName(const QString& address)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.toUtf8().constData(), &error);
    PQfreemem(error);
    QByteArray name;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (qstrcmp(o->keyword, "dbname") == 0 && o->val)
            name = o->val;
    }
    PQconninfoFree(options);
    return name;
}

QByteArray identifier(PGconn* c, const QString& name)
{
    const QByteArray n = name.toLower().toUtf8();
    char* quoted = PQescapeIdentifier(c, n.constData(), static_cast<size_t>(n.size()));
    QByteArray result(quoted);
    PQfreemem(quoted);
    return result;
}

QByteArray literal(PGconn* c, const QByteArray& text)
{
    char* quoted = PQescapeLiteral(c, text.constData(), static_cast<size_t>(text.size()));
    QByteArray result(quoted);
    PQfreemem(quoted);
    return result;
}

// A login role with a SCRAM verifier computed here, so the password never reaches the server's logs.
// Returns true when it created the role, false when it set the password of an existing one.
bool createLogin(PGconn* c, const QString& user, const QString& password)
{
    const QByteArray name = user.toLower().toUtf8();
    char* verifier = PQencryptPasswordConn(c, password.toUtf8().constData(), name.constData(), "scram-sha-256");
    if (!verifier)
        fail(QStringLiteral("server: %1").arg(lastError(c)));
    const QByteArray v = literal(c, verifier);
    PQfreemem(verifier);
    const QByteArray id = identifier(c, user);
    // Roles belong to the whole server: another database's loader may create or
    // change the same one at once ("already exists", a duplicate key, "tuple
    // concurrently updated"); the next attempt sees its work.
    QString last;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt)
            QThread::msleep(20 * attempt);
        Result alter(PQexec(c, ("ALTER ROLE " + id + " LOGIN PASSWORD " + v).constData()));
        if (PQresultStatus(alter.get()) == PGRES_COMMAND_OK)
            return false;
        const char* alterState = PQresultErrorField(alter.get(), PG_DIAG_SQLSTATE);
        if (!alterState || qstrcmp(alterState, "42704") != 0) { // other than "does not exist"
            last = lastError(c, alter.get());
            continue;
        }
        Result create(PQexec(c, ("CREATE ROLE " + id + " LOGIN PASSWORD " + v).constData()));
        if (PQresultStatus(create.get()) == PGRES_COMMAND_OK)
            return true;
        last = lastError(c, create.get());
    }
    fail(QStringLiteral("server: cannot create the login role %1: %2").arg(user, last));
}

// Copies every row of one embedded table into the server's table (COPY, text form).
void copyTable(PGconn* c, sqlite3* db, const QByteArray& schema, const QByteArray& table)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray select = "SELECT * FROM \"" + table + "\"";
    if (sqlite3_prepare_v2(db, select.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        fail(QStringLiteral("embedded database: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    const int n = sqlite3_column_count(stmt);
    QByteArray columns;
    for (int i = 0; i < n; ++i)
        columns += (i ? "," : "") + identifier(c, QString::fromUtf8(sqlite3_column_name(stmt, i)));
    {
        const QByteArray copy = "COPY " + schema + "." + identifier(c, QString::fromUtf8(table)) + " (" + columns + ") FROM STDIN";
        Result start(PQexec(c, copy.constData()));
        if (PQresultStatus(start.get()) != PGRES_COPY_IN)
            fail(QStringLiteral("server: %1").arg(lastError(c, start.get())));
    }
    QByteArray buffer;
    auto flush = [&] {
        if (PQputCopyData(c, buffer.constData(), static_cast<int>(buffer.size())) != 1)
            fail(QStringLiteral("server: %1").arg(lastError(c)));
        buffer.clear();
    };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            if (i)
                buffer += '\t';
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                buffer += "\\N";
                break;
            case SQLITE_FLOAT:
                // Every digit the double needs to come back as itself.
                buffer += QByteArray::number(sqlite3_column_double(stmt, i), 'g', QLocale::FloatingPointShortest);
                break;
            case SQLITE_BLOB: {
                const QByteArray b(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
                buffer += "\\\\x" + b.toHex();
                break;
            }
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                const int size = sqlite3_column_bytes(stmt, i);
                for (int j = 0; j < size; ++j) {
                    switch (text[j]) {
                    case '\\': buffer += "\\\\"; break;
                    case '\t': buffer += "\\t"; break;
                    case '\n': buffer += "\\n"; break;
                    case '\r': buffer += "\\r"; break;
                    default: buffer += text[j];
                    }
                }
            }
            }
        }
        buffer += '\n';
        if (buffer.size() > (1 << 20))
            flush();
    }
    flush();
    if (PQputCopyEnd(c, nullptr) != 1)
        fail(QStringLiteral("server: %1").arg(lastError(c)));
    Result r(PQgetResult(c));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        fail(QStringLiteral("server: copying %1.%2: %3")
                 .arg(QString::fromUtf8(schema), QString::fromUtf8(table), lastError(c, r.get())));
    while (PGresult* rest = PQgetResult(c))
        PQclear(rest);
}

// The rows: every table of every schema file replaces the server's, in one transaction.
void loadRows(PGconn* c, const QString& sourceFolder)
{
    exec(c, "BEGIN");
    for (const SchemaDefinition& schema : schemaDefinitions()) {
        sqlite3* db = nullptr;
        const QByteArray file = QDir(sourceFolder).filePath(schema.fileName).toUtf8();
        if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            fail(QStringLiteral("cannot open %1").arg(QString::fromUtf8(file)));
        }
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(db, sqlite3_close);
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
            &list, nullptr);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> listGuard(list, sqlite3_finalize);
        const QByteArray s = schema.name.toLower().toUtf8();
        while (list && sqlite3_step(list) == SQLITE_ROW) {
            const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
            // The fresh database's own rows come from the folder too.
            exec(c, "DELETE FROM " + s + "." + identifier(c, QString::fromUtf8(table)));
            copyTable(c, db, s, table);
        }
    }
    exec(c, "COMMIT");
}

} // namespace

QByteArray serverSchemaSql(const QByteArray& embeddedSchemaSql)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("REAL"), QStringLiteral("numeric")},
        {QStringLiteral("DATE"), QStringLiteral("timestamp(0)")},
        {QStringLiteral("VARCHAR2"), QStringLiteral("varchar")},
        {QStringLiteral("BLOB"), QStringLiteral("bytea")},
    };
    QString out;
    for (const db::sql::Token& t : db::sql::tokenize(QString::fromUtf8(embeddedSchemaSql))) {
        if (t.kind == db::sql::TokenKind::Word) {
            if (const auto it = types.constFind(t.text.toUpper()); it != types.constEnd()) {
                out += it.value();
                continue;
            }
        }
        out += t.text;
    }
    return out.toUtf8();
}

QByteArray serverGrantSql()
{
    QByteArray sql;
    for (const QString& schema : schemaNames()) {
        const QByteArray s = schema.toLower().toUtf8();
        sql += "REVOKE ALL ON SCHEMA " + s + " FROM PUBLIC;\n"
               "GRANT USAGE ON SCHEMA " + s + " TO velka_user;\n"
               "REVOKE ALL ON ALL TABLES IN SCHEMA " + s + " FROM PUBLIC, velka_user;\n"
               "REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA " + s + " FROM PUBLIC, velka_user;\n";
    }
    // The grants of privileges.sql, the embedded database's own. A package is the
    // functions schema.package__name, a stand-alone routine the function schema.name.
    // The names are those of the compiled-in file.
    QSet<QByteArray> publicSchemas;
    for (const ObjectPrivileges::Grant& g : ObjectPrivileges::role().grants()) {
        const QByteArray schema = g.schema.toLower().toUtf8();
        const QByteArray object = g.object.toLower().toUtf8();
        const QByteArray grantee = g.toPublic ? "PUBLIC" : "velka_user";
        if (g.toPublic && !publicSchemas.contains(schema)) {
            publicSchemas.insert(schema);
            sql += "GRANT USAGE ON SCHEMA " + schema + " TO PUBLIC;\n";
        }
        if (g.privilege != QLatin1String("EXECUTE")) {
            sql += "GRANT " + g.privilege.toLatin1() + " ON " + schema + "." + object + " TO " + grantee + ";\n";
            continue;
        }
        sql += "DO $$ DECLARE f regprocedure; BEGIN\n"
               "  FOR f IN SELECT p.oid FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace\n"
               "           WHERE n.nspname = '" + schema + "' AND (p.proname = '" + object
               + "' OR starts_with(p.proname, '" + object + "__')) LOOP\n"
               "    EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO " + grantee + "', f);\n"
               "  END LOOP;\n"
               "END $$;\n";
    }
    return sql;
}

QByteArray serverAdministratorGrantSql(const QString& administrator)
{
    // Folded as the server folds a name written plainly, then quoted.
    const QByteArray a = '"' + administrator.toLower().toUtf8().replace('"', "\"\"") + '"';
    QByteArray sql;
    for (const QString& schema : schemaNames()) {
        const QByteArray s = schema.toLower().toUtf8();
        sql += "GRANT USAGE, CREATE ON SCHEMA " + s + " TO " + a + ";\n"
               "GRANT ALL PRIVILEGES ON ALL TABLES IN SCHEMA " + s + " TO " + a + ";\n"
               "GRANT ALL PRIVILEGES ON ALL SEQUENCES IN SCHEMA " + s + " TO " + a + ";\n"
               "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA " + s + " TO " + a + ";\n";
    }
    return sql;
}

void reloadServerRows(const QString& adminAddress, const QString& sourceFolder)
{
    Conn c = connect(adminAddress, {});
    exec(c.get(), "SET client_min_messages = warning");
    loadRows(c.get(), sourceFolder);
}

void dropServerDatabase(const QString& adminAddress)
{
    const QByteArray name = databaseName(adminAddress);
    if (name.isEmpty())
        return;
    Conn admin = connect(adminAddress, {{"dbname", "postgres"}});
    exec(admin.get(), "DROP DATABASE IF EXISTS " + identifier(admin.get(), QString::fromUtf8(name)) + " WITH (FORCE)");
}

QString serverAddressForClients(const QString& adminAddress)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(adminAddress.toUtf8().constData(), &error);
    PQfreemem(error);
    QStringList parts;
    for (PQconninfoOption* o = options; o && o->keyword; ++o) {
        if (!o->val || qstrcmp(o->keyword, "user") == 0 || qstrcmp(o->keyword, "password") == 0
            || qstrcmp(o->keyword, "passfile") == 0)
            continue;
        parts << QStringLiteral("%1=%2").arg(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    return parts.join(QLatin1Char(' '));
}

namespace {

// The name of the database adminAddress asks to create. Throws velka::Exception when
// it names none or a system database.
QByteArray databaseToCreate(const QString& adminAddress)
{
    const QByteArray name = databaseName(adminAddress);
    if (name.isEmpty() || name == "postgres" || name == "template0" || name == "template1")
        fail(QStringLiteral("the server address must name the database to create (dbname)"));
    return name;
}

// Creates the (empty) database name. Text orders and compares in Brazilian Portuguese
// dictionary order (ICU), whatever the cluster's own locale: the order the embedded
// database follows under the session's language settings. Ties the language calls
// equal are broken by the bytes on both, so "=" stays exact. Throws velka::Exception
// with the server's reason.
void createDatabase(const QString& adminAddress, const QByteArray& name)
{
    Conn admin = connect(adminAddress, {{"dbname", "postgres"}});
    exec(admin.get(), "CREATE DATABASE " + identifier(admin.get(), QString::fromUtf8(name))
                          + " ENCODING 'UTF8' TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'pt-BR'");
}

// Fills the database name, just created, with its schemas, routines, the privileges
// of velka_user and the hash of the role's password; returns a connection to it.
// Appends to createdRoles every role it creates. Throws velka::Exception with the
// server's reason; what it made stays for the caller to take back.
Conn createSchemas(const QString& adminAddress, const QByteArray& name, const QString& erpRole,
                   const QString& rolePassword, int hashIterations, QStringList& createdRoles)
{
    Conn c = connect(adminAddress, {});
    exec(c.get(), "SET client_min_messages = warning");
    exec(c.get(), "REVOKE ALL ON DATABASE " + identifier(c.get(), QString::fromUtf8(name)) + " FROM PUBLIC");
    exec(c.get(), "GRANT CONNECT ON DATABASE " + identifier(c.get(), QString::fromUtf8(name)) + " TO PUBLIC");
    exec(c.get(), "REVOKE CREATE ON SCHEMA public FROM PUBLIC");
    exec(c.get(), db::pgDialectSql());
    Result role(PQexec(c.get(), "SELECT 1 FROM pg_roles WHERE rolname = 'velka_user'"));
    if (PQntuples(role.get()) == 0) {
        exec(c.get(), "CREATE ROLE velka_user NOLOGIN");
        createdRoles.append(QStringLiteral("velka_user"));
    }
    exec(c.get(), serverAccessSql);
    for (const SchemaDefinition& schema : schemaDefinitions()) {
        const QByteArray s = schema.name.toLower().toUtf8();
        exec(c.get(), "CREATE SCHEMA " + s);
        exec(c.get(), "SET search_path = " + s + ", velka_sql");
        exec(c.get(), serverSchemaSql(schema.sql));
    }
    exec(c.get(), "SET search_path = velka_sql");
    exec(c.get(), serverRoutinesSql);

    // Privileges of velka_user and the hash of the role's password.
    exec(c.get(), serverGrantSql());
    const PasswordHash h = hashPassword(rolePassword, hashIterations);
    const QByteArray salt = "\\x" + h.salt.toHex();
    const QByteArray key = "\\x" + h.key.toHex();
    const QByteArray iterations = QByteArray::number(h.iterations);
    const QByteArray roleName = erpRole.toLower().toUtf8();
    const std::array<const char*, 4> values{roleName.constData(), salt.constData(), key.constData(), iterations.constData()};
    Result ins(PQexecParams(c.get(),
        "INSERT INTO velka_sql.senha_papel (papel, salt, chave, iteracoes) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (papel) DO UPDATE SET salt = EXCLUDED.salt, chave = EXCLUDED.chave, iteracoes = EXCLUDED.iteracoes",
        4, nullptr, values.data(), nullptr, nullptr, 0));
    if (PQresultStatus(ins.get()) != PGRES_COMMAND_OK)
        fail(QStringLiteral("server: %1").arg(lastError(c.get(), ins.get())));
    return c;
}

// Every user of the folder as a login role, and the administrator (when named) with
// every privilege on the ERP's schemas, logging on without the role. Appends to
// createdRoles every role it creates.
void createLogins(PGconn* c, const ConnectionSettings& settings, const AccessUser& administrator,
                  QStringList& createdRoles)
{
    if (createLogin(c, settings.user, settings.password))
        createdRoles.append(settings.user);
    for (const AccessUser& u : settings.otherUsers) {
        if (createLogin(c, u.name, u.password))
            createdRoles.append(u.name);
    }
    if (!administrator.name.isEmpty()) {
        if (createLogin(c, administrator.name, administrator.password))
            createdRoles.append(administrator.name);
        exec(c, serverAdministratorGrantSql(administrator.name));
    }
}

// Takes back what a failed creation made: the database and the roles it created.
// Never throws: the creation's own reason is the one to report.
void takeBack(const QString& adminAddress, const QStringList& createdRoles) noexcept
{
    try {
        dropServerDatabase(adminAddress);
        dropServerRoles(adminAddress, createdRoles);
    } catch (...) {
        // The server is gone too.
    }
}

} // namespace

QString serverDatabaseName(const QString& address)
{
    return QString::fromUtf8(databaseName(address));
}

void dropServerRoles(const QString& adminAddress, const QStringList& roles)
{
    if (roles.isEmpty())
        return;
    Conn admin = connect(adminAddress, {{"dbname", "postgres"}});
    for (const QString& role : roles) {
        // A role that another database came to use meanwhile stays: its objects keep it.
        Result drop(PQexec(admin.get(), ("DROP ROLE IF EXISTS " + identifier(admin.get(), role)).constData()));
    }
}

QStringList createServerDatabase(const QString& adminAddress, const QString& sourceFolder, int hashIterations,
                                 bool withAdministrator)
{
    const QByteArray name = databaseToCreate(adminAddress);
    const ConnectionSettings settings = readSettingsFile(sourceFolder);
    const AccessUser administrator = withAdministrator ? readAdministratorSettings(sourceFolder) : AccessUser{};
    createDatabase(adminAddress, name);
    // From here on a failure takes back what this load made: the database, and the
    // roles it created (roles that were there before keep existing).
    QStringList createdRoles;
    try {
        Conn c = createSchemas(adminAddress, name, settings.role, settings.rolePassword, hashIterations, createdRoles);
        createLogins(c.get(), settings, administrator, createdRoles);
        loadRows(c.get(), sourceFolder);
        exec(c.get(), "ANALYZE");
    } catch (...) {
        takeBack(adminAddress, createdRoles);
        throw;
    }
    return createdRoles;
}

void createEmptyServerDatabase(const QString& adminAddress, const QString& rolePassword, int hashIterations)
{
    const QByteArray name = databaseToCreate(adminAddress);
    {
        Conn admin = connect(adminAddress, {{"dbname", "postgres"}});
        const std::array<const char*, 1> values{name.constData()};
        Result found(PQexecParams(admin.get(), "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                                  values.data(), nullptr, nullptr, 0));
        if (PQntuples(found.get()) > 0)
            fail(QStringLiteral("the server database %1 exists already").arg(QString::fromUtf8(name)));
    }
    createDatabase(adminAddress, name);
    QStringList createdRoles;
    try {
        Conn c = createSchemas(adminAddress, name, QString::fromLatin1(ErpRole), rolePassword, hashIterations,
                               createdRoles);
        exec(c.get(), "ANALYZE");
    } catch (...) {
        takeBack(adminAddress, createdRoles);
        throw;
    }
}

} // namespace velka::erp
