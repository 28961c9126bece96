// How a connection of the embedded database behaves where SQLite's defaults
// differ from Oracle's.
#include "ErpTestSupport.h"

#include "platform/db/TDatabase.h"

#include <gtest/gtest.h>

using namespace velka;
using namespace erptest;

TEST(Connection, LikeTellsCaseAsOracleDoes)
{
    erp::TestDatabase fx;
    fx.exec("INSERT INTO VELKA.VELKA_SESSION (NAME, C_VALUE, N_VALUE) VALUES"
            " ('*BDE*LANGUAGE', '3', 1), ('*bde*LANGUAGE', '2', 2), ('X*BDE*', '1', 3)");
    auto database = fx.openDatabase(QStringLiteral("connection_test"));
    // SQLite's LIKE ignores ASCII case by default and would count '*bde*LANGUAGE' as well, giving
    // 2. The asterisks are plain characters to LIKE, and 'X*BDE*' fails either way because the
    // pattern must match from the first character.
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select count(*) from velka.velka_session where name like '*BDE*%'")).toInt(), 1);
    // A case-blind match here would delete two rows and leave 1.
    engineExec(*database, QStringLiteral("delete velka.velka_session where name like '*BDE*%'"));
    EXPECT_EQ(engineScalar(*database, QStringLiteral("select count(*) from velka.velka_session")).toInt(), 2);
}
