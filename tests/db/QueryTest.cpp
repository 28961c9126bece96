// Queries: parameters, cursor, fields, cached edits, lazy fetch and statement reuse.
#include "FakeErp.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>

using namespace velka::db;
using velka::db::test::Fixture;

namespace {

TQuery* newQuery(std::unique_ptr<TQuery>& holder, const QString& sql)
{
    holder = std::make_unique<TQuery>();
    holder->setDatabaseName(QStringLiteral("data_base"));
    holder->setSql(sql);
    return holder.get();
}

} // namespace

TEST(Query, OpensWithParametersAndWalksTheCursor)
{
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (1, 'a', 1.5), (2, 'b', 2.5), (3, 'c', NULL)"));
    std::unique_ptr<TQuery> holder;
    TQuery* q = newQuery(holder, QStringLiteral("SELECT ID, NAME, AMOUNT FROM T WHERE ID >= :MIN ORDER BY ID"));
    q->ParamByName(QStringLiteral("min")).setAsInteger(2);
    q->Open();
    ASSERT_TRUE(q->Active());
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("b"));
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("AMOUNT")).IsNull());
    q->Next();
    EXPECT_TRUE(q->Eof());
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_EQ(q->RecordCount(), 2);
}
