#pragma once
// Not part of the engine's interface: hidden in the engine library.
//
// Oracle's built-in functions (DECODE, NVL, SUBSTR, REPLACE, TO_CHAR, TO_DATE, ...)
// as functions of our own on a SQLite connection, registered under the names the
// dialect adapter gives them. One table in OracleFunctions.cpp holds them all.
#include <QString>

struct sqlite3;

namespace velka::db {

// For an Oracle function name in upper case ("NVL"), the SQL name our own
// implementation is registered under ("ora_nvl"); empty when we have none and
// SQLite's function of that name (or none) serves.
QString oracleFunctionSqlName(const QString& upperName);

// Registers every function of the table on db. Throws EDatabaseError naming the
// function when SQLite refuses one; the functions registered before it stay.
void registerOracleFunctions(sqlite3* db);

} // namespace velka::db
