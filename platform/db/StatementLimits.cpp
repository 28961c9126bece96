/*
 * Sets the time limit and the row memory ceiling on a database's connection and words the errors
 * for exceeded limits. Both setters reach the connection through one helper, which opens the
 * database when needed, so setting a limit can itself fail with a connection error.
 */
#include "platform/db/StatementLimits.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TDatabase.h"

namespace velka::db {

namespace {

// Asking for the connection may open it and run AfterConnect before the limit is applied. A null
// result becomes an error, so the callers need no test.
Connection& connected(TDatabase& database)
{
    const std::shared_ptr<Connection> connection = database.connection();
    if (!connection)
        throw EDatabaseError(QStringLiteral("Database connection is closed"));
    return *connection;
}

} // namespace

void setStatementTimeLimit(TDatabase& database, int milliseconds)
{
    connected(database).setStatementTimeLimit(milliseconds);
}

void setRowMemoryCeiling(TDatabase& database, qint64 bytes)
{
    connected(database).setRowMemoryCeiling(bytes);
}

QString timeLimitError()
{
    return QStringLiteral("ORA-01013: user requested cancel of current operation (the statement ran past its time limit)");
}

QString rowMemoryError(qint64 ceilingBytes)
{
    return QStringLiteral("ORA-04030: out of process memory (the rows of the statement passed the connection's ceiling of %1 bytes)")
        .arg(ceilingBytes);
}

QString statementTextError(qsizetype characters)
{
    return QStringLiteral("Statement text too long: %1 characters, at most %2").arg(characters).arg(MaxStatementChars);
}

} // namespace velka::db
