// Text order through the engine: byte order until the data module sets the
// language settings, Portuguese dictionary order afterwards, for ORDER BY keys
// (also in window clauses and on a compound statement's alias) and for text
// compared with a literal.
#include "ErpTestSupport.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>

using namespace velka;
using namespace erptest;

namespace {

// The names are picked so that the two orders disagree. By bytes 'Gaúcha' precedes 'do Sul',
// because capital G is 0x47 and small d is 0x64; in the dictionary d comes before G. The NULL row
// shows where nulls land.
const char fixture[] = R"(
INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES
    (1, 'AUDITORIA'), (2, 'AÇO CARBONO'), (3, 'Indústria Antônio Gaúcha'), (4, 'Indústria Antônio do Sul'),
    (5, 'ÉDEN'), (6, 'abc'), (7, 'Zeta'), (8, NULL);
)";

// Returns the first column of every row in result order, with NULL written as "<null>" so that its
// position can be compared like any other value.
QStringList column(db::TDatabase& database, const QString& sql)
{
    db::TQuery q;
    q.setSessionName(database.SessionName());
    q.setDatabaseName(database.DatabaseName());
    q.setSql(sql);
    q.Open();
    QStringList values;
    for (; !q.Eof(); q.Next())
        values << (q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString());
    return values;
}

// gtest builds a new fixture object for each test, so a test starts with its own rows and a newly
// opened connection, still in byte order. The database is declared after fx and is therefore
// destroyed before it.
class LinguisticSort : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.exec(QString::fromUtf8(fixture));
        database = fx.openDatabase(QStringLiteral("linguistic_sort_test"));
    }
    // Must run on the same connection as the queries under test; expectations placed before this
    // call rely on byte order.
    void setLanguageSettings() { engineExec(*database, QStringLiteral("BEGIN VELKA.SET_NLS_PARAMETERS; END;")); }

    erp::TestDatabase fx;
    std::unique_ptr<db::TDatabase> database;
};

TEST_F(LinguisticSort, OrderByFollowsTheLanguageSettingsOnceSet)
{
    const QString byName = QStringLiteral("SELECT razao_social FROM VELKA_MAT.FORNECEDOR ORDER BY razao_social");
    // Byte order: capitals before small letters, accented letters after 'Z'.
    EXPECT_EQ(column(*database, byName),
              (QStringList{"AUDITORIA", "AÇO CARBONO", "Indústria Antônio Gaúcha", "Indústria Antônio do Sul", "Zeta",
                           "abc", "ÉDEN", "<null>"}));

    setLanguageSettings();
    // Case and accents do not decide the first letters here: b, c, u puts abc, AÇO CARBONO,
    // AUDITORIA in that order. An ascending sort leaves NULL last, as Oracle does by default.
    const QStringList dictionary{"abc", "AÇO CARBONO", "AUDITORIA", "ÉDEN", "Indústria Antônio do Sul",
                                 "Indústria Antônio Gaúcha", "Zeta", "<null>"};
    struct Case {
        const char* label;
        const char* sql;
        QStringList expected;
    };
    // mid(0, 7) takes the seven names without the trailing "<null>". Reversed, they run from Zeta
    // to abc, and the null then goes in front, because a descending sort puts it first.
    QStringList descending = dictionary.mid(0, 7);
    std::reverse(descending.begin(), descending.end());
    descending.prepend(QStringLiteral("<null>"));
    // The first case repeats the text of byName, so a statement already run in byte order must
    // also pick up the new settings. In the window case the outer sort uses only the row number,
    // so the result shows the order inside OVER.
    const Case cases[] = {
        {"plain key", "SELECT razao_social FROM VELKA_MAT.FORNECEDOR ORDER BY razao_social", dictionary},
        {"descending, NULLs first", "SELECT razao_social FROM VELKA_MAT.FORNECEDOR ORDER BY razao_social DESC",
         descending},
        {"column number", "SELECT razao_social FROM VELKA_MAT.FORNECEDOR ORDER BY 1", dictionary},
        {"explicit NULLS FIRST",
         "SELECT razao_social FROM VELKA_MAT.FORNECEDOR ORDER BY razao_social ASC NULLS FIRST",
         QStringList{"<null>"} + dictionary.mid(0, 7)},
        {"lookup dialog's wrapped statement and quoted alias",
         "SELECT * FROM (\nSELECT razao_social \"Razão Social\" FROM VELKA_MAT.Fornecedor union all "
         "Select '< Todos >' \"Razão Social\" from dual\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
         "ORDER BY \"Razão Social\"",
         QStringList{"< Todos >"} + dictionary},
        {"window clause",
         "SELECT razao_social FROM (SELECT razao_social, ROW_NUMBER() OVER (ORDER BY razao_social) n "
         "FROM VELKA_MAT.FORNECEDOR) ORDER BY n",
         dictionary},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, as all cases share one expectation.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(column(*database, QString::fromUtf8(c.sql)), c.expected);
    }
}

TEST_F(LinguisticSort, TextComparedWithALiteralFollowsTheLanguageSettings)
{
    // Sorting by the numeric code keeps text order out of the result, so only the comparison
    // decides which rows appear. The NULL name never matches.
    const QString before = QStringLiteral("SELECT razao_social FROM VELKA_MAT.FORNECEDOR "
                                          "WHERE razao_social < 'Indústria Antônio Gaúcha' ORDER BY codigo_fornecedor");
    const QString equal = QStringLiteral("SELECT codigo_fornecedor FROM VELKA_MAT.FORNECEDOR WHERE 'AUDITORIA' = razao_social");
    EXPECT_EQ(column(*database, before), (QStringList{"AUDITORIA", "AÇO CARBONO"}));

    setLanguageSettings();
    // Three names join: 'do Sul' now precedes 'Gaúcha', and ÉDEN and abc count as E and A, both
    // before I. Zeta stays out under either order.
    EXPECT_EQ(column(*database, before), (QStringList{"AUDITORIA", "AÇO CARBONO", "Indústria Antônio do Sul", "ÉDEN", "abc"}));
    // Equality still tells capitals and accents apart.
    EXPECT_EQ(column(*database, equal), QStringList{"1"});
    // Here both sides are literals, with no column involved; they differ only in case, so no row
    // may come back.
    EXPECT_TRUE(column(*database, QStringLiteral("SELECT 1 FROM DUAL WHERE 'Auditoria' = 'AUDITORIA'")).isEmpty());
}

} // namespace
