#pragma once
// What one statement may take, the same on every connection and engine. An
// exceeded limit ends the statement with an error that names it; the connection
// stays usable. The time limit and the memory ceiling are set per connection
// (setStatementTimeLimit, setRowMemoryCeiling below); the others are fixed.
#include "platform/db/DbExport.h"

#include <QString>
#include <QtGlobal>

namespace velka::db {

// The longest text an SQL expression yields, in UTF-8 bytes: Oracle's VARCHAR2 in
// SQL. '||' beyond it raises ORA-01489; RPAD and LPAD return at most this many
// characters (and bytes), as Oracle's do; REPLACE, UPPER, LOWER and INITCAP raise
// ORA-01489 rather than make a longer text.
inline constexpr qsizetype MaxTextBytes = 4000;

// The longest statement text the dialect adapter reads, in characters. The
// system's longest statement holds about 30,000.
inline constexpr qsizetype MaxStatementChars = 1 << 20;

// The largest single text or blob the embedded database makes or takes (SQLite's
// SQLITE_LIMIT_LENGTH on every connection; SQLite's own "string or blob too big").
inline constexpr int MaxValueBytes = 64 << 20;

// The bytes that the fetched rows of one connection's open queries may hold
// together, unless the connection sets another ceiling. Beyond it a fetch raises
// ORA-04030 and the query stops reading.
inline constexpr qint64 DefaultRowMemoryCeiling = qint64(1) << 30;

class TDatabase;

// A time limit for each statement on the database's connection: one that runs
// longer stops with ORA-01013 (timeLimitError()). 0 (the default): none. Connects the
// database first when it is not; throws EDatabaseError as TDatabase::Open does.
VELKA_DB_EXPORT void setStatementTimeLimit(TDatabase& database, int milliseconds);

// The memory ceiling of the database's connection: the bytes the rows fetched by
// one statement may hold. Beyond it the statement stops with ORA-04030. Connects
// the database first when it is not.
VELKA_DB_EXPORT void setRowMemoryCeiling(TDatabase& database, qint64 bytes);

// The messages of the limits, the same on every engine.
QString timeLimitError();
QString rowMemoryError(qint64 ceilingBytes);
VELKA_DB_EXPORT QString statementTextError(qsizetype characters); // a text longer than MaxStatementChars

} // namespace velka::db
