#pragma once
// Not part of the engine's interface: hidden in the engine library.
//
// The server engine's side of a connection: a libpq connection to a PostgreSQL
// database that holds the ERP schemas (lower-case names, as PostgreSQL folds
// them), with the Oracle dialect adapter in front (OracleAdapter for the shared
// rules, PgDialect for PostgreSQL's form).
//
// Package routines are server functions: the Oracle name SCHEMA.PACKAGE.NAME is
// the function schema.package__name, SCHEMA.NAME is schema.name, and a routine
// without a schema lives in velka_sql. A function that returns void is a
// procedure (callable only in BEGIN ... END;). The list is read from the server's
// catalogue when the connection opens.
//
// SET ROLE role IDENTIFIED BY password runs serverRoleSteps() in one transaction:
// velka_sql.set_role_identified(role, password) (a function of the database that
// checks the password against the role's stored hash and makes the user a member of
// the role, raising ORA-01979 or ORA-01924 otherwise), the role set for the session,
// velka_sql.end_role_grant(role) withdrawing the membership. Nothing of it is
// committed but the session's role setting (erp/server/access.sql).
#include "platform/db/Connection.h"
#include "platform/db/EmbeddedDriver.h"
#include "platform/db/Engine.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velka::db {

class ServerLink final : public EmbeddedSession {
public:
    // params: "SERVER NAME" (address), "USER NAME", "PASSWORD". The user name is
    // the Oracle user (folded to small letters for the server). Throws
    // "ORA-01017: invalid username/password; logon denied" for a refused logon,
    // "ORA-12541: ..." with the server's reason when it cannot be reached.
    explicit ServerLink(const QStringList& params);
    ~ServerLink() override;
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    pg_conn* handle() const { return m_conn; }

    QString user() const override { return m_user; }
    std::optional<RoutineInfo> findRoutine(const QString& qualifiedName) const override;
    void setRole(const QString& role, const QString& password) override;
    QString engineName() const override;

    // Ends each statement that runs longer (0: none) with the server's cancel,
    // reported as the engine's time limit. Throws EDatabaseError.
    void setStatementTimeLimit(int milliseconds);

    // The upper-case names of the database's date columns, as the dialect adapter
    // takes them (OracleAdapter::setDateColumns). Throws EDatabaseError.
    QSet<QString> dateColumns();

    // Runs a statement without parameters; throws EDatabaseError with the server's message.
    void exec(const char* sql);
    bool inTransaction() const;

    // A fresh name for a prepared statement on this connection.
    QByteArray nextStatementName();

    // The statement text in PostgreSQL's form, from the cache when seen before.
    std::shared_ptr<const Translation> translate(const OracleAdapter& adapter, const QString& sql);

private:
    pg_conn* m_conn = nullptr;
    QString m_user;
    QHash<QString, RoutineInfo> m_routines; // upper-case Oracle name -> function
    QHash<QString, std::shared_ptr<const Translation>> m_cache;
    quint64 m_statements = 0;
};

// One statement of taking a role on the server: $1 the role, $2 its password.
struct ServerRoleStep {
    const char* sql;
    int params;       // how many of $1, $2 it takes
    bool transaction; // BEGIN or COMMIT: left out inside a transaction of the caller's
};

// The statements of SET ROLE role IDENTIFIED BY password, in the order they run.
VELKA_DB_TEST_EXPORT const std::vector<ServerRoleStep>& serverRoleSteps();

// Compiles a translated statement on the server connection of a Connection.
std::unique_ptr<PreparedStatement> prepareServerStatement(
    std::shared_ptr<Connection> connection, ServerLink& link, std::shared_ptr<const Translation> translation);

// The server's message for the last failure of a result (or of the connection),
// with Oracle's code where one stands for it.
QString serverError(pg_conn* conn, const pg_result* result);

} // namespace velka::db
