#pragma once
// Not part of the engine's interface: exported only in a build with tests (for the
// tests, benchmarks and fuzz drivers, VELKA_DB_TEST_EXPORT).
//
// Translates Oracle SQL into SQLite SQL with Oracle's meaning, for the embedded
// database. It works on tokens (literals, quoted identifiers and comments are
// never looked into), drops comments, and hands SQLite one positional '?' per
// parameter occurrence. Constructs without a faithful translation are refused
// with an error that names them. Translations are cached per statement text.
#include "platform/db/DbExport.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velka::db {

class EmbeddedSession;

// How deep a statement may nest parentheses (calls, subqueries, groups), CASE
// expressions and unary signs, counted together. The adapter refuses a deeper text
// with an error that names the construct and its position, before it builds any
// deep structure, so no text can exhaust the stack. SQLite's own parser stops much
// earlier (about 94 parentheses, 19 subqueries or CASE expressions); the system's
// statements nest fewer than 10 levels.
inline constexpr int MaxNestingDepth = 200;

// What one '?' of a translated statement receives.
struct BindSlot {
    enum class Kind { Param, Sysdate, User };
    Kind kind = Kind::Param;
    QString name; // upper-case parameter name (Kind::Param)
};

struct TranslatedSql {
    QByteArray sql; // UTF-8, ready for sqlite3_prepare
    std::vector<BindSlot> binds;
};

struct VELKA_DB_TEST_EXPORT Translation {
    enum class Kind {
        Statement, // statements[0]
        Block,     // BEGIN ... END;: statements run in order inside a savepoint
        SetRole,   // SET ROLE role IDENTIFIED BY password
        Commit,
        Rollback,
        Empty      // nothing to run (only comments or blanks)
    };
    Kind kind = Kind::Empty;
    std::vector<TranslatedSql> statements;
    QString role;
    QString password;      // the password as written (never cached)
    QString passwordParam; // or the parameter that carries it
    // Distinct upper-case parameter names that the statements need.
    QStringList paramNames() const;
};

class VELKA_DB_TEST_EXPORT OracleAdapter {
public:
    // session: resolves package routines; may be null (no routines).
    explicit OracleAdapter(const EmbeddedSession* session) : m_session(session) {}

    // The translation of a text, from the cache when it was seen before.
    // Throws EDatabaseError naming an unsupported construct, or naming the construct
    // that nests deeper than MaxNestingDepth. Takes time linear in the text.
    std::shared_ptr<const Translation> translate(const QString& sql) const;
    // The same without the cache.
    Translation translateText(const QString& sql) const;

    int cacheSize() const { return static_cast<int>(m_cache.size()); }

    // The upper-case names of the database's date columns (a name that is a date in
    // one table and not in another is left out). A date column met by + or - gets
    // Oracle's date arithmetic. Clears the cache.
    void setDateColumns(QSet<QString> names);

private:
    const EmbeddedSession* m_session;
    QSet<QString> m_dateColumns;
    mutable QHash<QString, std::shared_ptr<const Translation>> m_cache;
};

} // namespace velka::db
