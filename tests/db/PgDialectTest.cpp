// The PostgreSQL back end of the dialect adapter on the texts the front end writes:
// what each rule turns them into, without a server (the server variants of the
// statement and contract tests run the results).
#include "platform/db/DatabaseError.h"
#include "platform/db/PgDialect.h"

#include <gtest/gtest.h>

using velka::db::toPostgresText;

TEST(PgDialect, RewritesTheEmbeddedFormIntoPostgresForm)
{
    struct Case {
        const char* embedded;
        const char* server;
    } const cases[] = {
        // Markers numbered in order, also inside the functions that are rewritten.
        {"SELECT A FROM T WHERE B = ? AND C = ?", "SELECT A FROM T WHERE B = $1 AND C = $2"},
        {"SELECT ora_concat(A, ?, 'x') FROM T", "SELECT velka_sql.ora_concat_limit(NULLIF(CONCAT(A, $1, 'x'), '')) FROM T"},
        {"SELECT ora_decode(?, 1, 'um', NULL, 'nulo', 'outro')",
         "SELECT CASE WHEN ($1) IS NOT DISTINCT FROM (1) THEN 'um' WHEN ($1) IS NOT DISTINCT FROM (NULL) THEN 'nulo' "
         "ELSE 'outro' END"},
        {"SELECT ora_decode(X, 1, ?) + ?", "SELECT CASE WHEN (X) IS NOT DISTINCT FROM (1) THEN $1 END + $2"},
        {"SELECT ora_nvl(A, 0), ora_upper(B), ora_substr(C, 0, 2)", "SELECT COALESCE(A, 0), UPPER(B), ora_substr(C, 0, 2)"},
        // Capitals in quotes are the unquoted name; other quoted names stay as written.
        {"SELECT user \"USER\", SYSDATE \"Data\" FROM DUAL", "SELECT user \"user\", SYSDATE \"Data\" FROM DUAL"},
        // Literals are never looked into.
        {"SELECT 'ora_nvl(?)' FROM T WHERE X = '?'", "SELECT 'ora_nvl(?)' FROM T WHERE X = '?'"},
        // A subquery in FROM gets a name; one that has a name keeps it.
        {"SELECT * FROM (SELECT 1 X FROM DUAL) WHERE X = ?", "SELECT * FROM (SELECT 1 X FROM DUAL) velka_q1 WHERE X = $1"},
        {"SELECT * FROM (SELECT 1 X FROM DUAL)", "SELECT * FROM (SELECT 1 X FROM DUAL) velka_q1"},
        {"SELECT * FROM (SELECT 1 X FROM DUAL) T", "SELECT * FROM (SELECT 1 X FROM DUAL) T"},
        {"SELECT * FROM A WHERE B IN (SELECT C FROM D)", "SELECT * FROM A WHERE B IN (SELECT C FROM D)"},
        // The server refuses a zero divisor itself; a DATE literal is a timestamp there.
        {"SELECT A * 1.0 / ora_divisor(B - ?) FROM T", "SELECT A * 1.0 / (B - $1) FROM T"},
        {"SELECT ora_date_add(ora_date_literal('2025-01-01 00:00:00'), ?)",
         "SELECT ora_date_add(CAST('2025-01-01 00:00:00' AS timestamp), $1)"},
        // SQLite's "no limit", written to keep a query whole.
        {"SELECT * FROM (SELECT 1 X FROM DUAL LIMIT -1 OFFSET 0) T", "SELECT * FROM (SELECT 1 X FROM DUAL LIMIT ALL OFFSET 0) T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.embedded);
        EXPECT_EQ(toPostgresText(QByteArray(c.embedded)), QByteArray(c.server));
    }
}

TEST(PgDialect, DecodeNeedsThreeArguments)
{
    EXPECT_THROW(toPostgresText("SELECT ora_decode(A, 1) FROM T"), velka::db::EDatabaseError);
}
