#pragma once
// Setting up a PostgreSQL database for the engine's server dialect.
#include "platform/db/DbExport.h"

namespace velka::db {

// The SQL that installs the dialect adapter's functions, the DUAL view and the
// role check on a PostgreSQL database, in the schema velka_sql that every server
// connection puts on its search path. Run once by whoever creates the database.
VELKA_DB_EXPORT const char* pgDialectSql();

} // namespace velka::db
