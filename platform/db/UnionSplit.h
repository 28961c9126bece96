#pragma once
// Not part of the engine's interface: exported only in a build with tests.
//
// Finds, in a statement translated for the embedded database, the first subquery
// of a FROM (or JOIN) that is a plain UNION ALL of SELECTs, and cuts the text
// around it: the outer text without the subquery, and each branch on its own with
// the bind slots of its '?' markers. The engine runs such branches at the same
// time on several connections (ParallelUnion.h) and hands their rows to the outer
// statement in place of the subquery.
//
// Only what can be cut without changing the meaning is cut: every operator between
// the branches is UNION ALL (no UNION, INTERSECT or EXCEPT), the compound has no
// ORDER BY or LIMIT of its own, it starts with SELECT (no WITH), and every '?' of
// the text is a plain positional marker. Nothing else is looked at: a branch that
// does not compile on its own (a name of the outer statement, say) is found out
// when the engine compiles it, and the engine then runs the statement whole.
#include "platform/db/DbExport.h"
#include "platform/db/OracleAdapter.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace velka::db {

struct VELKA_DB_TEST_EXPORT UnionSplit {
    QByteArray head;      // the outer text before the subquery's '('
    QByteArray tail;      // and after its ')' (the alias follows)
    std::vector<BindSlot> headBinds;
    std::vector<BindSlot> tailBinds;
    std::vector<TranslatedSql> branches; // in the order of the text (two or more)

    // The outer statement with `source` (a table name) where the subquery was.
    TranslatedSql outer(const QByteArray& source) const;
};

// nullopt when the statement holds no such subquery or its markers do not match
// its bind slots.
VELKA_DB_TEST_EXPORT std::optional<UnionSplit> splitUnionAll(const TranslatedSql& statement);

} // namespace velka::db
