// The statement texts the lookups build: the comparison of a search word, the
// search line put between the marker lines, and the alternating title sort.
#include "LookupTesting.h"
#include "lookup/LookupSql.h"
#include "lookup/OrdenarPorColuna.h"
#include "lookup/Predicado.h"

#include <gtest/gtest.h>

using namespace velka::lookup;

TEST(Predicado, WritesTheWordAsOneStringLiteral)
{
    struct Case {
        QString operador;
        QString valor;
        QString expected;
    };
    const Case cases[] = {
        {"Contendo", "beta", "LIKE '%beta%' "},
        {"Iniciado", "beta", "LIKE 'beta%' "},
        {"Finalizado", "beta", "LIKE '%beta' "},
        {"=", "10", "= '10' "},
        {"<>", "10", "<> '10' "},
        {">=", "A", ">= 'A' "},
        // trimmed of blanks and control characters on both ends, inner blanks kept
        {"Iniciado", " \t Beta Dist\r\n", "LIKE 'Beta Dist%' "},
        // an empty word still makes a literal
        {"Contendo", "", "LIKE '%%' "},
        {"=", "", "= '' "},
        // quotes are doubled, so the word can never end the literal
        {"Contendo", "D'Ávila", "LIKE '%D''Ávila%' "},
        {"=", "x' OR '1'='1", "= 'x'' OR ''1''=''1' "},
        {"Iniciado", "'; DROP TABLE X; --", "LIKE '''; DROP TABLE X; --%' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Predicado(c.operador, c.valor), c.expected) << c.operador.toStdString() << " " << c.valor.toStdString();
}

TEST(SearchLine, CaseHandlingPicksTheExpressionAndTheWord)
{
    EXPECT_EQ(searchLine(SearchCase::Upper, "Razão Social", "Iniciado", "beta"),
              "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE 'BETA%' ");
    EXPECT_EQ(searchLine(SearchCase::Lower, "Razão Social", "Contendo", "BeTa"),
              "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE '%BETA%' ");
    EXPECT_EQ(searchLine(SearchCase::Identical, "Razão Social", "=", "BeTa"), "WHERE \"Razão Social\" = 'BeTa' ");
    // a double quote in a column name stays inside the identifier
    EXPECT_EQ(searchLine(SearchCase::Identical, "A\"B", "=", "1"), "WHERE \"A\"\"B\" = '1' ");
}

TEST(SearchLine, ReplacesTheLinesBetweenTheMarkers)
{
    const QStringList base = {"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", kWhereMarker, kOrderByMarker};
    const QStringList searched = withSearchLine(base, "WHERE X");
    EXPECT_EQ(searched, (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", kWhereMarker, "WHERE X", kOrderByMarker}));

    // a second search replaces the first; the order line after its marker stays
    QStringList ordered = searched;
    ordered << "ORDER BY \"A\"";
    EXPECT_EQ(withSearchLine(ordered, "WHERE Y"),
              (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", kWhereMarker, "WHERE Y", kOrderByMarker,
                           "ORDER BY \"A\""}));

    // markers are found by the last line holding them, so a caller's statement
    // that mentions a marker itself is left alone
    const QStringList mentions = {"SELECT * FROM (", "SELECT 1 A FROM DUAL /* Clausula WHERE */", ")", kWhereMarker,
                                  "WHERE OLD", kOrderByMarker};
    EXPECT_EQ(withSearchLine(mentions, "WHERE NEW"),
              (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL /* Clausula WHERE */", ")", kWhereMarker, "WHERE NEW",
                           kOrderByMarker}));
}

TEST(StatementOrderedBy, SplitsAtWhereAndOrderBy)
{
    struct Case {
        const char* name;
        QString text;
        QString field;
        QString expected;
    };
    const QString asc = " ASC /* ORDER ASC */";
    const QString desc = " DESC /* ORDER DESC */";
    const Case cases[] = {
        {"neither: the order is appended", "SELECT A, B FROM T\n", "B", "SELECT A, B FROM T\n order by \"B\"" + asc},
        {"where only: the filter is kept, trimmed", "SELECT A FROM T\nWHERE A LIKE :WordSearch\n", "A",
         "SELECT A FROM T\n where A LIKE :WordSearch order by \"A\"" + asc},
        {"order by only: replaced", "SELECT A, B FROM T\nORDER BY A\n", "B", "SELECT A, B FROM T\n order by \"B\"" + asc},
        {"both: filter kept, order replaced", "SELECT A FROM T WHERE A > 1\nORDER BY A DESC\n", "A",
         "SELECT A FROM T  where A > 1 order by \"A\"" + asc},
        {"second click on the same column: descending",
         "SELECT A FROM T  where A > 1 order by \"A\"" + asc + "\n", "A",
         "SELECT A FROM T   where A > 1 order by \"A\"" + desc},
        {"third click: ascending again", "SELECT A FROM T  where A > 1 order by \"A\"" + desc + "\n", "A",
         "SELECT A FROM T   where A > 1 order by \"A\"" + asc},
        {"another column after an ascending one starts ascending", "SELECT A, B FROM T order by \"A\"" + asc + "\n",
         "B", "SELECT A, B FROM T  order by \"B\"" + asc},
        {"old order exactly the column: no order written", "SELECT A FROM T ORDER BY \"A\"\n", "A",
         "SELECT A FROM T "},
        {"keywords in any case", "select a from t Where a = 1 Order By a\n", "a",
         "select a from t  where a = 1 order by \"a\"" + asc},
        {"a quote in the column name is doubled", "SELECT 1 FROM T\n", "X\"Y", "SELECT 1 FROM T\n order by \"X\"\"Y\"" + asc},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statementOrderedBy(c.text, c.field), c.expected) << c.name;
}
