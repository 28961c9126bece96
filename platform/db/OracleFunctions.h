#pragma once
// Registers Oracle's built-in functions (DECODE, NVL, SUBSTR, REPLACE, TO_CHAR,
// TO_DATE, ...) on a SQLite connection under the names the dialect adapter uses.
struct sqlite3;

namespace velka::db {

void registerOracleFunctions(sqlite3* db);

} // namespace velka::db
