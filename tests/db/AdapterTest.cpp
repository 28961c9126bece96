// The Oracle dialect on the embedded database: each construct against the result
// Oracle gives, and each unsupported construct against the error that names it.
#include "FakeErp.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/OracleAdapter.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>

using namespace velka::db;
using velka::db::test::Fixture;

namespace {

// All rows as text: fields separated by '|', rows by ';', NULL as "NULL".
QString render(TQuery& q)
{
    // A result without rows renders as an empty string. Two rows (1, NULL) and (2, 'b') render as
    // "1|NULL;2|b", so a NULL stays distinct from an empty text.
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList fields;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const QVariant v = q.value(q.currentRow(), i);
            fields << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        rows << fields.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// The field expected is read in two ways: as the whole rendered result where the statement must
// work, and as a fragment of the error message where it must be refused.
struct Case {
    const char* name;
    const char* sql;
    const char* expected;
};

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row 2 has no date and row 3 neither name nor amount, so the ordering, NVL and
        // concatenation cases meet a NULL in real rows and not only in literals.
        f.exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT, DT) VALUES "
                              "(1, 'ana', 1.5, '2026-01-31 10:00:00'), (2, 'bia', 2.5, NULL), (3, NULL, NULL, '2026-02-01 00:00:00')"));
        // The fixed clock carries 500 milliseconds on purpose: SYSDATE has to show 10:11:12,
        // without the fraction.
        Engine::instance().setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12, 500)); });
    }
    // The engine is a single shared instance, so a clock left in place would reach the tests that
    // run afterwards.
    void TearDown() override { Engine::instance().resetClock(); }

    // The callback runs between setSql and Open, when the parameters named in the text can already
    // be looked up. Each call uses a new TQuery, so no parameter value carries over from one
    // statement to the next.
    QString run(const QString& sql, const std::function<void(TQuery&)>& params = {})
    {
        TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(sql);
        if (params)
            params(q);
        q.Open();
        return render(q);
    }

    // The counterpart of run for statements that give no rows. Errors come out as exceptions,
    // which the tests of failing blocks and roles catch themselves.
    void exec(const QString& sql, const std::function<void(TQuery&)>& params = {})
    {
        TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(sql);
        if (params)
            params(q);
        q.ExecSQL();
    }

    // googletest builds a new fixture object for each test, and this member with it, before SetUp
    // fills T through it.
    Fixture f;
};

} // namespace

// Every statement goes the whole way, through translation and execution to the fetched rows, so a
// case fails both when the SQL is written wrongly and when a function computes wrongly. The exact
// form of the translated text is checked separately in the tests that call the adapter directly.
TEST_F(AdapterTest, ConstructsGiveOraclesResults)
{
    // Several values are chosen where a plain translation would differ. 2.675 is stored slightly
    // below its decimal value, so ordinary binary rounding would give 2.67 where 2.68 is expected;
    // 7 / 2 would be 3 in SQLite's integer division; and ID != 1 AND ID ^= 2 leaves only row 3. In
    // the BETWEEN case row 1 lies inside the range, row 2 has no date and row 3 falls on the day
    // after.
    static const Case cases[] = {
        {"DECODE matches NULL with NULL", "SELECT DECODE(NULL, NULL, 'null', 'other') FROM DUAL", "null"},
        {"DECODE picks the matching pair", "SELECT DECODE(2, 1, 'one', 2, 'two', 'many') FROM DUAL", "two"},
        {"DECODE without default gives NULL", "SELECT DECODE(5, 1, 'one') FROM DUAL", "NULL"},
        {"DECODE compares numbers as numbers", "SELECT DECODE(2.0, 2, 'same', 'different') FROM DUAL", "same"},
        {"NVL", "SELECT NVL(NAME, '-') FROM T ORDER BY ID", "ana;bia;-"},
        {"SUBSTR position 0 is 1", "SELECT SUBSTR('abcdef', 0, 2) FROM DUAL", "ab"},
        {"SUBSTR length below 1 is NULL", "SELECT SUBSTR('abc', 2, 0) FROM DUAL", "NULL"},
        {"SUBSTR from the end", "SELECT SUBSTR('abcdef', -2) FROM DUAL", "ef"},
        {"REPLACE without replacement removes", "SELECT REPLACE('a-b-c', '-') FROM DUAL", "abc"},
        {"REPLACE with NULL removes", "SELECT REPLACE('a-b', '-', NULL) FROM DUAL", "ab"},
        {"TO_CHAR writes significant digits", "SELECT TO_CHAR(12.50), TO_CHAR(0.5), TO_CHAR(3), TO_CHAR(-0.25) FROM DUAL", "12.5|.5|3|-.25"},
        {"TO_CHAR number mask", "SELECT TO_CHAR(1234.5, 'FM999G990D00'), TO_CHAR(0.5, 'FM990D00') FROM DUAL", "1.234,50|0,50"},
        {"TO_CHAR date mask", "SELECT TO_CHAR(DT, 'DD/MM/YYYY HH24:MI') FROM T WHERE ID = 1", "31/01/2026 10:00"},
        {"TO_DATE with a mask", "SELECT TO_DATE('31/01/2026', 'DD/MM/YYYY') FROM DUAL", "2026-01-31 00:00:00"},
        {"TO_DATE compares with stored dates", "SELECT ID FROM T WHERE DT BETWEEN TO_DATE('01/01/2026','DD/MM/YYYY') AND TO_DATE('31/01/2026 23:59:59','DD/MM/YYYY HH24:MI:SS')", "1"},
        {"DATE literal", "SELECT ID FROM T WHERE DT >= DATE '2026-02-01'", "3"},
        {"|| treats NULL as empty", "SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
        {"|| of NULLs is NULL", "SELECT NULL || NULL FROM DUAL", "NULL"},
        {"|| writes numbers as TO_CHAR", "SELECT 'n=' || 1.5 || '/' || AMOUNT FROM T WHERE ID = 1", "n=1.5/1.5"},
        {"|| with a parenthesised sum", "SELECT 'x' || (1 + 2) FROM DUAL", "x3"},
        {"|| chain with column alias", "SELECT 'TIT - ' || NAME DOC FROM T WHERE ID = 2", "TIT - bia"},
        {"|| inside CASE", "SELECT CASE WHEN ID = 1 THEN 'a' || NAME ELSE NAME || '!' END FROM T ORDER BY ID", "aana;bia!;!"},
        {"'' is NULL", "SELECT CASE WHEN '' IS NULL THEN 'y' ELSE 'n' END FROM DUAL", "y"},
        {"ORDER BY ascending puts NULLs last", "SELECT ID FROM T ORDER BY AMOUNT", "1;2;3"},
        {"ORDER BY descending puts NULLs first", "SELECT ID FROM T ORDER BY AMOUNT DESC, ID", "3;2;1"},
        {"ORDER BY keeps stated NULLS", "SELECT ID FROM T ORDER BY AMOUNT NULLS FIRST", "3;1;2"},
        {"window ORDER BY", "SELECT ID, ROW_NUMBER() OVER (ORDER BY AMOUNT DESC) FROM T ORDER BY ID", "1|3;2|2;3|1"},
        {"package function", "SELECT APP.PKG.DOUBLE_IT(2) FROM DUAL", "4"},
        {"schema function", "SELECT APP.DOUBLE_IT(AMOUNT) FROM T WHERE ID = 1", "3"},
        {"package function without ()", "SELECT APP.PKG.CURRENT_CODE X FROM DUAL", "7"},
        {"schema.table.column stays", "SELECT main.T.ID FROM main.T WHERE ID = 1", "1"},
        {"SYSDATE to the second", "SELECT SYSDATE \"Data\" FROM DUAL", "2026-03-04 10:11:12"},
        {"USER", "select user \"USER\" from dual", "TESTER"},
        {"DUAL has one row", "SELECT COUNT(*) FROM DUAL", "1"},
        {"MINUS", "SELECT ID FROM T MINUS SELECT 2 FROM DUAL ORDER BY 1", "1;3"},
        {"GREATEST and LEAST with NULL", "SELECT GREATEST(1, 3, 2), LEAST('b', 'a'), GREATEST(1, NULL) FROM DUAL", "3|a|NULL"},
        {"ROUND half away from zero on amounts", "SELECT ROUND(2.675, 2), ROUND(-1.5), ROUND(1.005, 2) FROM DUAL", "2.68|-2|1.01"},
        {"TRUNC of a date and a number", "SELECT TRUNC(DT), TRUNC(-1.7) FROM T WHERE ID = 1", "2026-01-31 00:00:00|-1"},
        {"UPPER and LOWER beyond ASCII", "SELECT UPPER('ação'), LOWER('ÉL') FROM DUAL", "AÇÃO|él"},
        {"ABS", "SELECT ABS(-2.5) FROM DUAL", "2.5"},
        {"comments are dropped", "SELECT 1 -- trailing ; comment\n /* block; comment */ FROM DUAL", "1"},
        {"quoted alias", "SELECT NAME \"Nome do Cliente\" FROM T WHERE ID = 1", "ana"},
        {"!= and ^=", "SELECT COUNT(*) FROM T WHERE ID != 1 AND ID ^= 2", "1"},
        {"division is exact", "SELECT 7 / 2, 10 - 9 / 3 / 3, ID / 4 FROM T WHERE ID = 2", "3.5|9|0.5"},
        {"LIKE tells case apart", "SELECT COUNT(*) FROM T WHERE NAME LIKE 'A%'", "0"},
        {"EXTRACT", "SELECT EXTRACT(YEAR FROM DT), EXTRACT(MONTH FROM DT) FROM T WHERE ID = 1", "2026|1"},
        {"unary minus chains", "SELECT - -5 X, -(-5) Y, - - -5 Z, 1 - -2 W, + -3 V FROM DUAL", "5|5|-5|3|-3"},
        {"nested CASE", "SELECT CASE WHEN ID = 1 THEN CASE WHEN NAME = 'ana' THEN 'a1' ELSE 'a?' END ELSE 'x' END FROM T ORDER BY ID", "a1;x;x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Catching the error here lets the remaining cases run; an exception that left the loop
        // would end the test at the first unsupported construct.
        try {
            EXPECT_EQ(run(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "error: " << e.what();
        }
    }
}

// UPPER and LOWER map ASCII and Latin-1 letters byte by byte; every text gives
// what the full case mapping gives, also around the letters without a pair in
// Latin-1 (ß, ÿ, µ), the signs × and ÷, and beyond (Ÿ, ő, Greek).
TEST_F(AdapterTest, UpperAndLowerAgreeWithTheFullCaseMapping)
{
    QStringList texts;
    QString latin1;
    // Collects the printable Latin-1 characters into one text, leaving out the apostrophe and the
    // controls 0x7F to 0x9F. The counter is wider than a byte, so the step past 0xFF ends the loop
    // instead of wrapping to 0.
    for (char16_t u = 0x20; u <= 0xFF; ++u) {
        if (u != u'\'' && (u < 0x7F || u > 0x9F))
            latin1 += QChar(u);
    }
    texts << latin1 << QStringLiteral("Indústria Ltda") << QStringLiteral("straße") << QStringLiteral("ÿ")
          << QStringLiteral("µ") << QStringLiteral("Ÿő ΣΑΣ") << QStringLiteral("×÷") << QStringLiteral("ÀÉÎÕÜ");
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Qt's own mapping is the reference, and it may leave Latin-1 or change the length:
        // "straße" must give "STRASSE|straße", and "ÿ" becomes "Ÿ", U+0178. The name :T occurs
        // twice in the statement and is set once.
        EXPECT_EQ(run(QStringLiteral("SELECT UPPER(:T), LOWER(:T) FROM DUAL"),
                      [&](TQuery& q) { q.ParamByName(QStringLiteral("T")).setAsString(text); }),
                  text.toUpper() + QLatin1Char('|') + text.toLower());
    }
}

TEST_F(AdapterTest, UnsupportedConstructsAreNamed)
{
    // Mixing || with + is refused because the precedence differs: Oracle ranks them equally and
    // reads 1 + 2 || 'a' as (1 + 2) || 'a', while SQLite binds || tighter and would compute 1 + (2
    // || 'a'). The unknown quoted name has a case because SQLite may take such a name for a string
    // literal, which would hide a misspelt column.
    static const Case cases[] = {
        {"outer join operator", "SELECT T.ID FROM T, T U WHERE T.ID = U.ID(+)", "(+)"},
        {"ROWNUM", "SELECT ID FROM T WHERE ROWNUM <= 1", "ROWNUM"},
        {"CONNECT BY", "SELECT ID FROM T START WITH ID = 1 CONNECT BY PRIOR ID = ID", "START WITH"},
        {"CONNECT BY alone", "SELECT ID FROM T CONNECT BY ID = 1", "CONNECT BY"},
        {"sequence", "SELECT APP.SEQ.NEXTVAL FROM DUAL", "NEXTVAL"},
        {"|| mixed with arithmetic", "SELECT 'a' || 1 + 2 FROM DUAL", "'||'"},
        {"arithmetic before ||", "SELECT 1 + 2 || 'a' FROM DUAL", "'||'"},
        {"unknown double-quoted name is no string", "SELECT \"NOPE\" FROM DUAL", "NOPE"},
        {"unknown package function", "SELECT APP.PKG.MISSING(1) FROM DUAL", "APP.PKG.MISSING"},
        {"TO_DATE names the bad text", "SELECT TO_DATE('31/02/2026', 'DD/MM/YYYY') FROM DUAL", "'31/02/2026'"},
        {"TO_DATE without a mask names the bad text", "SELECT TO_DATE('amanhã') FROM DUAL", "'amanhã'"},
        {"FOR UPDATE", "SELECT ID FROM T FOR UPDATE", "FOR UPDATE"},
        {"two statements", "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "ORA-00911"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            run(QString::fromUtf8(c.sql));
            // Reached only when run returns normally; without this line a construct that is
            // silently accepted would pass the test.
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.what();
        }
    }
}

TEST_F(AdapterTest, ParametersBindPerOccurrenceAndEmptyTextIsNull)
{
    // Names are matched without regard to case, so :A and :a are one parameter used in two places:
    // setting A to 2 gives 4, and the count is 2 together with P. The null string given to P
    // arrives as NULL, which NVL replaces.
    EXPECT_EQ(run(QStringLiteral("SELECT :A + :a, NVL(:P, 'null') FROM DUAL"),
                  [](TQuery& q) {
                      // Inside the lambda a failed ASSERT only leaves the lambda; the query is
                      // still opened afterwards.
                      ASSERT_EQ(q.ParamCount(), 2);
                      q.ParamByName(QStringLiteral("A")).setAsInteger(2);
                      q.ParamByName(QStringLiteral("P")).setAsString(QString());
                  }),
        QStringLiteral("4|null"));
    // Dates go as text and compare with stored dates.
    EXPECT_EQ(run(QStringLiteral("SELECT ID FROM T WHERE DT = :D"),
                  [](TQuery& q) { q.ParamByName(QStringLiteral("D")).setAsDateTime(QDateTime(QDate(2026, 1, 31), QTime(10, 0))); }),
        QStringLiteral("1"));
    // The bound day equals the midnight stored in row 3, so the lower limit has to be included.
    // Row 1 is earlier, and the NULL date of row 2 satisfies no comparison.
    EXPECT_EQ(run(QStringLiteral("SELECT ID FROM T WHERE DT >= :D"),
                  [](TQuery& q) { q.ParamByName(QStringLiteral("D")).setAsDate(QDate(2026, 2, 1)); }),
        QStringLiteral("3"));
}

// DECODE computes only what it chooses, as on Oracle: a result that would fail is
// never evaluated unless chosen, and parameters among the arguments (the compared
// expression repeated for every search) take their values in order.
TEST_F(AdapterTest, DecodeEvaluatesOnlyTheChosenResult)
{
    // NAME is 'ana' in this row, which is no date, so the default would fail if it were computed.
    EXPECT_EQ(run(QStringLiteral("SELECT DECODE(ID, 1, 'one', TO_DATE(NAME, 'DD/MM/YYYY')) FROM T WHERE ID = 1")),
              QStringLiteral("one"));
    // The counterpart: ID 1 matches no search value, so the default is chosen and must fail. This
    // shows that the statement before succeeds by skipping TO_DATE and not because TO_DATE accepts
    // the name.
    EXPECT_THROW(run(QStringLiteral("SELECT DECODE(ID, 2, 'two', TO_DATE(NAME, 'DD/MM/YYYY')) FROM T WHERE ID = 1")),
                 EDatabaseError);
    // With A = 0 the first DECODE picks 'zero', and the cleared B matches the NULL search, giving
    // 1. With A = 7 nothing matches in either: the first falls back to 7 || '' and the second,
    // where B is 3, to A, giving "7|7".
    const struct {
        int a;
        const char* expected;
    } cases[] = {{0, "zero|1"}, {1, "one|1"}, {7, "7|7"}};
    for (const auto& c : cases) {
        EXPECT_EQ(run(QStringLiteral("SELECT DECODE(:A, 0, 'zero', 1, 'one', :A || ''), DECODE(:B, NULL, 1, :A) FROM DUAL"),
                      [&c](TQuery& q) {
                          q.ParamByName(QStringLiteral("A")).setAsInteger(c.a);
                          q.ParamByName(QStringLiteral("B")).clear();
                          if (c.a == 7)
                              q.ParamByName(QStringLiteral("B")).setAsInteger(3);
                      }),
                  QString::fromLatin1(c.expected))
            << c.a;
    }
}

// A package function in a query that is the outer query's only source runs once per
// row, however often the outer query names its column (SQLite would otherwise write
// the call again at every mention).
TEST_F(AdapterTest, PackageFunctionOfADerivedTableRunsOncePerRow)
{
    // The counter runs on across tests, so only the difference between two readings means
    // anything.
    const int before = velka::db::test::doubleItCalls();
    // The outer query names D.X five times. Doubling the amounts 1.5 and 2.5 gives 3 and 5; row 3
    // has no amount and is dropped by the WHERE, yet its call still counts.
    EXPECT_EQ(run(QStringLiteral("SELECT D.X, D.X + 1 FROM (SELECT ID, APP.PKG.DOUBLE_IT(AMOUNT) X FROM T) D "
                                 "WHERE D.X > 1 AND D.X < 10 ORDER BY D.X")),
              QStringLiteral("3|4;5|6"));
    EXPECT_EQ(velka::db::test::doubleItCalls() - before, 3); // the three rows of T
}

TEST_F(AdapterTest, DeleteWithoutFromAndBlocks)
{
    // Oracle allows DELETE without FROM; SQLite requires the word, so the adapter has to supply
    // it.
    exec(QStringLiteral("DELETE T WHERE ID = 3"));
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("2"));

    // The routine call and the UPDATE share one block and one execution. The parameter is written
    // :C in the text and looked up as c, again without regard to case.
    exec(QStringLiteral("BEGIN APP.PKG.SET_CODE(:C); UPDATE T SET NAME = 'x' WHERE ID = 1; END;"),
        [](TQuery& q) { q.ParamByName(QStringLiteral("c")).setAsFloat(12); });
    // A separate query sees the code set by the block, so the package keeps its state between
    // statements.
    EXPECT_EQ(run(QStringLiteral("SELECT APP.PKG.CURRENT_CODE, NAME FROM T WHERE ID = 1")), QStringLiteral("12|x"));

    // A failing statement rolls the block back and raises the routine's message.
    try {
        // The INSERT comes first and succeeds, so that the refusal of -1 has something to undo;
        // the count of rows with ID 10 below shows that it was undone.
        exec(QStringLiteral("BEGIN\n  INSERT INTO T (ID) VALUES (10);\n  APP.PKG.SET_CODE(-1);\nEND;"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        // The whole message is compared: the routine's text must arrive with its ORA number and
        // nothing added around it.
        EXPECT_EQ(e.message(), QStringLiteral("ORA-20001: code must not be negative"));
    }
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM T WHERE ID = 10")), QStringLiteral("0"));

    try {
        exec(QStringLiteral("BEGIN APP.PKG.UNKNOWN_PROC; END;"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PLS-00201"))) << e.what();
    }
}

TEST_F(AdapterTest, SysdateIsOneValuePerExecution)
{
    int calls = 0;
    // Each reading of the clock moves it on by one second, so a second reading within the
    // statement would show as 10:00:02. The counter is a local captured by reference, so this
    // clock must not be read after the test body; TearDown resets it.
    Engine::instance().setClock([&] { return QDateTime(QDate(2026, 3, 4), QTime(10, 0, ++calls)); });
    EXPECT_EQ(run(QStringLiteral("SELECT SYSDATE, SYSDATE FROM T WHERE ID = 1")), QStringLiteral("2026-03-04 10:00:01|2026-03-04 10:00:01"));
    EXPECT_EQ(calls, 1);
}

TEST_F(AdapterTest, SetRoleGoesToTheSessionAndIsNotCached)
{
    exec(QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY SECRET1"));
    try {
        exec(QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY WRONG"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01979"))) << e.what();
        // The refused password must not be repeated in the message, which may end up on a screen
        // or in a log.
        EXPECT_FALSE(e.message().contains(QStringLiteral("WRONG")));
    }
    // An adapter of its own starts with an empty cache. After two translations one entry remains,
    // that of the SELECT; an entry for SET ROLE would keep a text that contains a password.
    OracleAdapter adapter(nullptr);
    adapter.translate(QStringLiteral("SET ROLE R IDENTIFIED BY PW"));
    adapter.translate(QStringLiteral("SELECT 1 FROM DUAL"));
    EXPECT_EQ(adapter.cacheSize(), 1);
}

TEST(AdapterCache, TranslatesEachTextOnce)
{
    OracleAdapter adapter(nullptr);
    const QString text = QStringLiteral("SELECT NVL(:A, 1) FROM DUAL ORDER BY 1");
    // The statistics belong to the shared engine and include the work of earlier tests, so the
    // test copies them first and compares the difference.
    const auto before = Engine::instance().statistics();
    const auto first = adapter.translate(text);
    const auto second = adapter.translate(text);
    // The same object must come back, not merely an equal one: the second call may not translate
    // again.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(Engine::instance().statistics().translations - before.translations, 1u);
    ASSERT_EQ(first->statements.size(), 1u);
    // SQLite sorts NULL first in ascending order, so NULLS LAST is written out to give Oracle's
    // order, and the collation brings the language's sorting. The named parameter becomes a
    // positional '?'.
    EXPECT_EQ(first->statements[0].sql, QByteArray("SELECT ora_nvl(?, 1) FROM DUAL ORDER BY 1 COLLATE ora_nls NULLS LAST"));
}

// Arithmetic in which a date takes part is written with the date functions, and
// only then: a statement without dates keeps its text (and its cost); a divisor that
// may be zero is checked. The kinds come from the date columns, SYSDATE, DATE
// literals and the date functions; '?' keep the order of the text.
TEST(AdapterDates, OnlyArithmeticWithDatesIsRewritten)
{
    // Translation works on the text alone, so these tests pass no connection. The adapter then
    // knows of date columns only what setDateColumns tells it; here that is DT, with or without a
    // table name in front.
    OracleAdapter adapter(nullptr);
    adapter.setDateColumns({QStringLiteral("DT")});
    // The lambda returns a copy of the text, which therefore outlives the temporary translation it
    // is taken from.
    const auto sqlOf = [&](const char* text) {
        return adapter.translateText(QString::fromLatin1(text)).statements.at(0).sql;
    };
    // The factor 1.0 keeps SQLite from dividing integers as integers, and a literal divisor other
    // than zero, such as 4, needs no check. In :P - DT the parameter can only be a date, since a
    // number minus a date is refused; in DT - :N it counts as a number. The kind of column X is
    // unknown, so DT - X goes to ora_date_minus. Chains are read from the left: 1 + SYSDATE - 2
    // adds first and then subtracts.
    const struct {
        const char* oracle;
        const char* sqlite;
    } cases[] = {
        {"SELECT A + B - 1, A * 2, (A - B) * C FROM T WHERE A - 1 > B", "SELECT A + B - 1, A * 2, (A - B) * C FROM T WHERE A - 1 > B"},
        {"SELECT A / B, A / 4, A / 0 FROM T", "SELECT A * 1.0 / ora_divisor(B), A * 1.0 / 4, A * 1.0 / ora_divisor(0) FROM T"},
        {"SELECT A / SUM(A) OVER () * 100 FROM T", "SELECT A * 1.0 / ora_divisor(SUM(A) OVER ()) * 100 FROM T"},
        {"SELECT SYSDATE + 1, 1 + SYSDATE - 2 FROM DUAL", "SELECT ora_date_add(?, 1), ora_date_sub(ora_date_add(1, ?), 2) FROM DUAL"},
        {"SELECT :P - DT, DT - :N, DT - X, T.DT + 1 / 24 FROM T",
         "SELECT ora_date_diff(?, DT), ora_date_sub(DT, ?), ora_date_minus(DT, X), ora_date_add(T.DT, 1 * 1.0 / 24) FROM T"},
        {"SELECT A + B + DT FROM T", "SELECT ora_date_add(A + B, DT) FROM T"},
        {"SELECT NVL(DT, SYSDATE) - TRUNC(DT, 'MM') FROM T", "SELECT ora_date_diff(ora_nvl(DT, ?), ora_trunc(DT, 'MM')) FROM T"},
        {"SELECT DATE '2025-01-01' + 1 FROM DUAL", "SELECT ora_date_add(ora_date_literal('2025-01-01 00:00:00'), 1) FROM DUAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        EXPECT_EQ(sqlOf(c.oracle), QByteArray(c.sqlite));
    }
    const auto bindsOf = [&](const char* text) {
        QStringList kinds;
        // The translation is held in a variable because the loop walks a list inside it; a
        // temporary in the loop header could be destroyed before the first step.
        const Translation translation = adapter.translateText(QString::fromLatin1(text));
        for (const BindSlot& b : translation.statements.at(0).binds)
            kinds << (b.kind == BindSlot::Kind::Sysdate ? QStringLiteral("SYSDATE") : b.name);
        return kinds.join(QLatin1Char(','));
    };
    // The rewriting nests function calls around the operands, but values are bound by position, so
    // the slots must still follow the order of the original text.
    EXPECT_EQ(bindsOf("SELECT :A - SYSDATE + :B FROM DUAL"), QStringLiteral("A,SYSDATE,B"));

    const struct {
        const char* oracle;
        const char* error;
    } refused[] = {
        {"SELECT DT + SYSDATE FROM T", "ORA-00975"},
        {"SELECT DT * 2 FROM T", "ORA-00932"},
        {"SELECT 5 - DT FROM T", "ORA-00932"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.oracle);
        try {
            sqlOf(r.oracle);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            // The message has to open with the Oracle error number, not merely contain it.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(r.error))) << e.what();
        }
    }
}

// Only an order comparison with a text literal takes the language's order; equality
// under it is byte equality, so = and <> stay plain and an index on the column can
// answer them.
TEST(AdapterCollation, OnlyOrderComparisonsWithTextTakeTheLanguageOrder)
{
    const OracleAdapter adapter(nullptr);
    const auto sqlOf = [&](const char* text) {
        return adapter.translateText(QString::fromLatin1(text)).statements.at(0).sql;
    };
    // The output must equal the input character for character, whichever side the literal stands
    // on.
    EXPECT_EQ(sqlOf("SELECT 1 FROM T WHERE ORIGEM = 'A' AND SITUACAO <> 'R' AND 'X' != NOME"),
              QByteArray("SELECT 1 FROM T WHERE ORIGEM = 'A' AND SITUACAO <> 'R' AND 'X' != NOME"));
    // The collation is attached to the literal on either side; in SQLite an explicit COLLATE on
    // one operand is enough to decide the whole comparison.
    EXPECT_EQ(sqlOf("SELECT 1 FROM T WHERE NOME < 'M' AND 'B' >= NOME"),
              QByteArray("SELECT 1 FROM T WHERE NOME < 'M' COLLATE ora_nls AND 'B' COLLATE ora_nls >= NOME"));
}

namespace {

// A statement with one construct nested depth levels deep.
struct Nesting {
    const char* construct; // as the error names it
    const char* open;
    const char* inner;
    const char* close;
};

// Function calls and subqueries are reported as parentheses, hence three rows with one name. The
// sign needs its blank, because two minus signs in a row would start a comment. The last test in
// this file picks rows 0 and 3 by index, so new rows belong at the end.
const Nesting nestings[] = {
    {"parenthesis", "(", "1", ")"},
    {"parenthesis", "NVL(", "1", ", 0)"},
    {"parenthesis", "(SELECT ", "1", " FROM DUAL)"},
    {"sign", "- ", "5", ""},
    {"CASE expression", "CASE WHEN 1 = 1 THEN ", "1", " END"},
};

// For the first row and depth 2 this builds "SELECT ((1)) X FROM DUAL"; for the sign and depth 3,
// "SELECT - - - 5 X FROM DUAL".
QString nested(const Nesting& n, int depth)
{
    return QStringLiteral("SELECT ") + QString::fromLatin1(n.open).repeated(depth) + QString::fromLatin1(n.inner)
        + QString::fromLatin1(n.close).repeated(depth) + QStringLiteral(" X FROM DUAL");
}

} // namespace

// Every nesting construct is translated up to the documented limit and refused
// beyond it, with an error that names the construct, even 100,000 levels deep
// (far past the depth at which unlimited recursion used to crash the program).
TEST(AdapterDepth, NestingBeyondTheLimitIsAClearErrorNeverACrash)
{
    OracleAdapter adapter(nullptr);
    for (const Nesting& n : nestings) {
        // Traced by the opening text, since the construct's name does not tell the three
        // parenthesis rows apart.
        SCOPED_TRACE(std::string(n.open));
        EXPECT_NO_THROW(adapter.translateText(nested(n, MaxNestingDepth)));
        // One level past the limit pins the exact boundary, together with the accepted depth just
        // before.
        for (int depth : {MaxNestingDepth + 1, 100000}) {
            SCOPED_TRACE(depth);
            try {
                adapter.translateText(nested(n, depth));
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                // The message goes on with a position that differs by construct, so only the part
                // up to it is compared.
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Statement nested too deeply: the %1 at position ")
                                                       .arg(QLatin1String(n.construct))))
                    << e.what();
                EXPECT_TRUE(e.message().contains(QString::number(MaxNestingDepth))) << e.what();
            }
        }
    }
    // Constructs count together: 150 parentheses around 60 CASE expressions is too deep.
    const QString mixed = QStringLiteral("SELECT ") + QStringLiteral("(").repeated(150)
        + QStringLiteral("CASE WHEN 1 = 1 THEN ").repeated(60) + QStringLiteral("1") + QStringLiteral(" END").repeated(60)
        + QStringLiteral(")").repeated(150) + QStringLiteral(" FROM DUAL");
    // The total is 210 levels. The check proves a common count only while the limit lies below 210
    // and neither 150 nor 60 exceeds it alone; if the limit changes, these numbers have to follow.
    EXPECT_THROW(adapter.translateText(mixed), EDatabaseError);
    // Long flat texts are no nesting: a thousand CASE expressions side by side, a
    // thousand repeated ORDER BY clauses (refused by SQLite, not by the adapter).
    EXPECT_NO_THROW(adapter.translateText(QStringLiteral("SELECT ")
        + QStringLiteral("CASE WHEN 1 = 1 THEN 1 END + ").repeated(1000) + QStringLiteral("0 FROM DUAL")));
    EXPECT_NO_THROW(adapter.translateText(QStringLiteral("SELECT 1 FROM DUAL") + QStringLiteral(" ORDER BY 1").repeated(1000)));
}

// Within the adapter's limit SQLite's own parser may still give up: its
// "parser stack overflow" reaches the user in words that say what to change.
TEST_F(AdapterTest, SqlitesParserLimitIsAClearMessage)
{
    for (const Nesting& n : nestings) {
        SCOPED_TRACE(std::string(n.open));
        try {
            // The adapter accepts exactly this depth, as the test before shows, so the error comes
            // from SQLite and is reworded to open like the adapter's own.
            run(nested(n, MaxNestingDepth));
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Statement nested too deeply"))) << e.what();
        }
    }
    // Forty levels pass both the adapter and SQLite, so ordinary nesting still gives its value.
    EXPECT_EQ(run(nested(nestings[0], 40)), QStringLiteral("1"));
    // An even number of minus signs cancels out and gives 5; an odd depth would give -5.
    EXPECT_EQ(run(nested(nestings[3], 40)), QStringLiteral("5"));
}
