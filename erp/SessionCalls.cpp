/*
 * Runs the set-up statements of a session, each function with a query of its own that lives for
 * one call. The path is the same throughout: prepare points the query at a session and database,
 * the statement text is set, and ExecSQL runs it. No state is kept between calls, and an exception
 * from the engine passes through to the caller.
 */
#include "erp/SessionCalls.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QRegularExpression>

namespace velka::erp {

namespace {

// A query on the named database of the named session (empty: the default one).
void prepare(db::TQuery& query, const QString& databaseName, const QString& sessionName)
{
    // An empty name leaves the query's session property at its default, while the database name is
    // always set.
    if (!sessionName.isEmpty())
        query.setSessionName(sessionName);
    query.setDatabaseName(databaseName);
}

} // namespace

bool isPlainRoleText(const QString& text)
{
    // Compiled at the first call and reused. 9a_B passes; an empty text fails because + needs at
    // least one character.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(text).hasMatch();
}

void enableRole(const QString& databaseName, const QString& role, const QString& password,
                const QString& sessionName)
{
    // Both texts are joined into the statement below, so this test must stay ahead of it.
    if (!isPlainRoleText(role) || !isPlainRoleText(password))
        throw velka::Exception(QStringLiteral("The role or its password is not plain letters and digits."));
    db::TQuery query;
    prepare(query, databaseName, sessionName);
    // Quoted, so a password that begins with a digit is one identifier, as Oracle requires.
    query.setSql(QStringLiteral("SET ROLE ") + role + QStringLiteral(" IDENTIFIED BY \"") + password + QLatin1Char('"'));
    query.ExecSQL();
}

void enableRole(const db::TDatabase& database, const QString& role, const QString& password)
{
    enableRole(database.DatabaseName(), role, password, database.SessionName());
}

void setLanguageSettings(const QString& databaseName, const QString& sessionName)
{
    db::TQuery query;
    prepare(query, databaseName, sessionName);
    query.setSql(QStringLiteral("BEGIN VELKA.SET_NLS_PARAMETERS; END;"));
    query.ExecSQL();
}

void setCompany(const QString& databaseName, double company, const QString& sessionName)
{
    db::TQuery query;
    prepare(query, databaseName, sessionName);
    query.setSql(QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(:empresa); END;"));
    // The company travels as a bound value, so unlike the role it needs no test of its text.
    query.ParamByName(QStringLiteral("empresa")).setAsFloat(company);
    query.ExecSQL();
}

} // namespace velka::erp
