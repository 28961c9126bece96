// Where the engine cuts a translated statement to run its UNION ALL branches side
// by side, and where it must not.
#include "platform/db/UnionSplit.h"

#include <gtest/gtest.h>

using velka::db::BindSlot;
using velka::db::splitUnionAll;
using velka::db::TranslatedSql;

namespace {

// Text with '?' markers; each marker's slot is a parameter named P1, P2, ... in order.
TranslatedSql statement(const char* sql)
{
    TranslatedSql s;
    s.sql = sql;
    int markers = 0;
    bool inLiteral = false;
    for (const char c : s.sql) {
        if (c == '\'')
            inLiteral = !inLiteral;
        else if (c == '?' && !inLiteral)
            s.binds.push_back(BindSlot{BindSlot::Kind::Param, QStringLiteral("P%1").arg(++markers)});
    }
    return s;
}

QString names(const std::vector<BindSlot>& binds)
{
    QStringList list;
    for (const BindSlot& b : binds)
        list << b.name;
    return list.join(QLatin1Char(','));
}

TEST(UnionSplit, CutsTheFirstUnionAllOfAFromAndSharesOutTheMarkers)
{
    const TranslatedSql s = statement("SELECT T.A, ? FROM (SELECT 1 A FROM X WHERE B = ? UNION ALL\n"
                                      "SELECT 'a ? UNION ALL' FROM Y /* UNION ALL ( */ UNION ALL SELECT ? FROM Z) T "
                                      "WHERE T.A > ?");
    const auto split = splitUnionAll(s);
    ASSERT_TRUE(split);
    ASSERT_EQ(split->branches.size(), 3u);
    EXPECT_EQ(split->branches[0].sql, "SELECT 1 A FROM X WHERE B = ?");
    EXPECT_EQ(split->branches[1].sql, "SELECT 'a ? UNION ALL' FROM Y /* UNION ALL ( */");
    EXPECT_EQ(split->branches[2].sql, "SELECT ? FROM Z");
    EXPECT_EQ(names(split->headBinds), QStringLiteral("P1"));
    EXPECT_EQ(names(split->branches[0].binds), QStringLiteral("P2"));
    EXPECT_EQ(names(split->branches[1].binds), QString());
    EXPECT_EQ(names(split->branches[2].binds), QStringLiteral("P3"));
    EXPECT_EQ(names(split->tailBinds), QStringLiteral("P4"));

    const TranslatedSql outer = split->outer("velka_union_1");
    EXPECT_EQ(outer.sql, "SELECT T.A, ? FROM  velka_union_1  T WHERE T.A > ?");
    EXPECT_EQ(names(outer.binds), QStringLiteral("P1,P4"));
}

TEST(UnionSplit, FindsTheCompoundInsideOtherSubqueriesAndAfterAJoin)
{
    const auto nested = splitUnionAll(statement(
        "SELECT * FROM (SELECT X.* FROM (SELECT ? A UNION ALL SELECT 2) X GROUP BY X.A) Y ORDER BY 1"));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->branches.size(), 2u);
    EXPECT_EQ(names(nested->branches[0].binds), QStringLiteral("P1"));
    EXPECT_TRUE(nested->head.endsWith("FROM "));

    const auto joined = splitUnionAll(statement("SELECT * FROM A JOIN (SELECT 1 K UNION ALL SELECT 2) B ON A.K = B.K"));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->branches.size(), 2u);
}

TEST(UnionSplit, LeavesWhatCannotBeCutWithTheSameMeaning)
{
    const char* cases[] = {
        "SELECT * FROM (SELECT 1 UNION SELECT 2)",                          // UNION removes duplicates across branches
        "SELECT * FROM (SELECT 1 UNION ALL SELECT 2 UNION SELECT 3)",       // one plain UNION among them
        "SELECT * FROM (SELECT 1 INTERSECT SELECT 2)",
        "SELECT * FROM (SELECT 1 UNION ALL SELECT 2 EXCEPT SELECT 1)",
        "SELECT * FROM (SELECT 1 A UNION ALL SELECT 2 ORDER BY A)",         // the compound's own ORDER BY
        "SELECT * FROM (SELECT 1 UNION ALL SELECT 2 LIMIT 1)",
        "SELECT * FROM (WITH W AS (SELECT 1) SELECT * FROM W UNION ALL SELECT 2)",
        "SELECT * FROM T WHERE A IN (SELECT 1 UNION ALL SELECT 2)",         // not a FROM: may name outer columns
        "SELECT (SELECT 1 UNION ALL SELECT 2 LIMIT 1) FROM T",
        "SELECT * FROM (SELECT 'UNION ALL' A)",                             // only in a literal
        "SELECT * FROM (SELECT 1 \"UNION\" UNION ALL SELECT 2",              // unbalanced
        "SELECT * FROM (SELECT ?1 UNION ALL SELECT 2)",                     // a numbered marker
        "SELECT * FROM (SELECT :A UNION ALL SELECT 2)",                     // a named one
        "SELECT * FROM (SELECT 'open UNION ALL SELECT 2)",                  // unterminated literal
    };
    for (const char* sql : cases)
        EXPECT_FALSE(splitUnionAll(statement(sql))) << sql;

    // Markers that do not match the slots given.
    TranslatedSql missing = statement("SELECT * FROM (SELECT ? UNION ALL SELECT ?)");
    missing.binds.pop_back();
    EXPECT_FALSE(splitUnionAll(missing));
}

} // namespace
