#pragma once
// The PostgreSQL back end of the Oracle dialect adapter. The adapter's front end
// (OracleAdapter) reads the Oracle text once and writes it in the embedded
// database's form; this back end turns that form into PostgreSQL's, token by
// token, so both engines share every rule about what an Oracle text means:
//
// - each positional '?' becomes $1, $2, ... in order (one per occurrence, as the
//   bind slots are listed);
// - the adapter's Oracle functions become PostgreSQL expressions with the same
//   meaning: ora_concat(a, b) is NULLIF(CONCAT(a, b), '') (NULL is empty text, an
//   empty result is NULL) checked against the text limit (StatementLimits.h),
//   ora_divisor(x) is x (the server refuses a zero divisor itself), a DATE
//   literal is a timestamp, ora_decode(x, s1, r1, ..., d) is a CASE that matches
//   with IS NOT DISTINCT FROM (NULL matches NULL), ora_nvl is COALESCE, functions
//   whose PostgreSQL namesake behaves alike take that name, and the others stay
//   ora_* functions that the server database provides (PgDialectSql());
// - a quoted identifier written in capitals is the same name as the unquoted one
//   (Oracle folds names to capitals, PostgreSQL to small letters), so it is
//   written in small letters.
// Comments are already gone; literals are never looked into.
//
// Not part of the engine's interface (the SQL that sets up a server database is,
// in PgDialectSql.h); the tests reach the text rewrite.
#include "platform/db/DbExport.h"
#include "platform/db/OracleAdapter.h"
#include "platform/db/PgDialectSql.h"

#include <QByteArray>

namespace velka::db {

// Throws EDatabaseError when a function is called with a number of arguments it
// does not take (DECODE with fewer than three).
VELKA_DB_TEST_EXPORT QByteArray toPostgresText(const QByteArray& embeddedText);
Translation toPostgres(const Translation& embedded);

} // namespace velka::db
