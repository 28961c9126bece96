// Queries: parameters, cursor, fields, cached edits, lazy fetch and statement reuse.
#include "FakeErp.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"

#include <QSignalSpy>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace velka::db;
using velka::db::test::Fixture;

namespace {

// The text is parsed for parameters as soon as it is set, so a test can bind values before Open.
// The database is only looked up by name, so a Fixture must be alive when the query runs.
std::unique_ptr<TQuery> makeQuery(const QString& sql)
{
    auto q = std::make_unique<TQuery>();
    q->setDatabaseName(QStringLiteral("data_base")); // the database is "Data_Base"
    q->setSql(sql);
    return q;
}

// The recursion counts from 1 up to count, so row 3 is (3, 'n3', 1.5) and tests can work out a
// row's values from its ID. The seed row does not depend on count: even 0 inserts one row.
void insertRows(Fixture& f, int count)
{
    f.exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                          "INSERT INTO T (ID, NAME, AMOUNT) SELECT I, 'n' || I, I * 0.5 FROM N").arg(count));
}

} // namespace

TEST(Query, OpensWithParametersAndWalksTheCursor)
{
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (1, 'a', 1.5), (2, 'b', 2.5), (3, 'c', NULL)"));
    auto q = makeQuery(QStringLiteral("SELECT ID, NAME, AMOUNT FROM T WHERE ID >= :MIN ORDER BY ID"));
    // With MIN = 2 the result holds IDs 2 and 3, so RecNo 1 below is ID 2.
    q->ParamByName(QStringLiteral("min")).setAsInteger(2);
    q->Open();
    ASSERT_TRUE(q->Active());
    EXPECT_TRUE(q->Bof());
    EXPECT_FALSE(q->Eof());
    EXPECT_EQ(q->RecNo(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("b"));
    q->Next();
    EXPECT_EQ(q->Fields(0).AsInteger(), 3);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("AMOUNT")).IsNull());
    // There is no third row: the cursor does not move and only Eof turns true. That is why the
    // Prior after it lands on ID 2 and not on ID 3.
    q->Next();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID")).AsInteger(), 3); // stays on the last row
    q->Prior();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    // Already on the first row, so this step only raises Bof.
    q->Prior();
    EXPECT_TRUE(q->Bof());
    // Last raises Eof at once, without a further Next.
    q->Last();
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ(q->RecNo(), 2);
    EXPECT_EQ(q->RecordCount(), 2);

    // The cursor stands on the last row and the match is the first one, so the search covers rows
    // behind the cursor too.
    EXPECT_TRUE(q->Locate(QStringLiteral("NAME"), QStringLiteral("B"), loCaseInsensitive));
    EXPECT_EQ(q->RecNo(), 1);
    // Several fields are separated by semicolons and must all match in one row. ID 3 and NAME 'b'
    // both exist, but in different rows.
    EXPECT_FALSE(q->Locate(QStringLiteral("ID;NAME"), QVariantList{3, QStringLiteral("b")}));
    EXPECT_EQ(q->RecNo(), 1); // a failed search leaves the cursor where it was

    // EXPECT_THROW would only check the type; catching by hand lets the test compare the message
    // as well.
    try {
        q->FieldByName(QStringLiteral("NOPE"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'NOPE' not found"));
    }

    q->Close();
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(q->Next(), EDatabaseError); // a closed dataset has no cursor
}

TEST(Query, EmptyResultIsBothBofAndEof)
{
    Fixture f;
    auto q = makeQuery(QStringLiteral("SELECT ID FROM T"));
    q->Open();
    EXPECT_TRUE(q->Bof());
    EXPECT_TRUE(q->Eof());
    EXPECT_TRUE(q->IsEmpty());
    // Record numbers start at 1, so 0 means there is no current row. Fields can still be read
    // then, and give null instead of throwing.
    EXPECT_EQ(q->RecNo(), 0);
    EXPECT_TRUE(q->Fields(0).IsNull());
    EXPECT_EQ(q->RecordCount(), 0);
}

TEST(QueryParams, ParsingRules)
{
    // The names come in order of first appearance, without repeats that differ only in case, and
    // in the first spelling: :A, :b, :a gives A and b. A doubled colon is an escaped one, so :::X
    // is that colon followed by the parameter X. Literals and quoted names are skipped, but
    // comments are searched.
    struct Case {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"SELECT :A, :b, :a FROM X", {"A", "b"}},
        {"SELECT 1 FROM X WHERE Y = ::NOT_A_PARAM AND Z = :REAL", {"REAL"}},
        {"SELECT 1 /* :IN_BLOCK */ FROM X -- :IN_LINE\n", {"IN_BLOCK", "IN_LINE"}},
        {"SELECT ':IN_STRING', \":IN_IDENT\" FROM X", {}},
        {"SELECT X FROM T WHERE K = :1", {"1"}},
        {"SELECT '::' || ':::X' FROM X", {}},
        {"A = :::X", {"X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(parseParamNames(QString::fromUtf8(c.sql)), c.names);
    }
    // The text a pass-through database receives has one colon per "::".
    EXPECT_EQ(unescapeColons(QStringLiteral("/*S(R) A = ::P S(R)*/ ':: kept' B = :Q ::::")),
        QStringLiteral("/*S(R) A = :P S(R)*/ ':: kept' B = :Q ::"));
}

TEST(QueryParams, ValuesSurviveTextChangesAndCommentsNeedNoValue)
{
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'a'), (2, 'b')"));
    auto q = makeQuery(QStringLiteral("SELECT ID FROM T WHERE ID = :ID AND NAME = :NAME"));
    q->ParamByName(QStringLiteral("ID")).setAsInteger(2);
    q->ParamByName(QStringLiteral("NAME")).setAsString(QStringLiteral("b"));
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);

    // A section switched off by doubling its colons: no parameter for it, the query
    // closes, and ID keeps its value.
    q->setSql(QStringList{QStringLiteral("SELECT ID FROM T WHERE ID = :id"),
        QStringLiteral("/*SEC(R) AND NAME = ::NAME SEC(R)*/"),
        QStringLiteral("/* :COMMENTED */")});
    EXPECT_FALSE(q->Active());
    // The two are id and COMMENTED. NAME has gone, because its colon is doubled now.
    ASSERT_EQ(q->ParamCount(), 2);
    // The value was carried over by a match without case, while the name takes the spelling of the
    // new text.
    EXPECT_EQ(q->Params(0).Name(), QStringLiteral("id"));
    EXPECT_EQ(q->Params(0).AsInteger(), 2);
    EXPECT_EQ(q->Params(1).Name(), QStringLiteral("COMMENTED"));
    EXPECT_FALSE(q->Params(1).Bound());
    q->Open(); // COMMENTED sits in a comment the database never sees
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);

    auto unset = makeQuery(QStringLiteral("SELECT ID FROM T WHERE ID = :MISSING"));
    try {
        // A parameter in the live text that was never given a value stops the query from opening,
        // instead of silently counting as NULL.
        unset->Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No value for parameter 'MISSING'"));
    }
    try {
        unset->ParamByName(QStringLiteral("OTHER"));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parameter 'OTHER' not found"));
    }
    unset->ParamByName(QStringLiteral("missing")).clear(); // an explicit NULL is a value
    unset->Open();
    // The table has rows, but a comparison with NULL is never true in SQL, so none qualifies.
    EXPECT_TRUE(unset->IsEmpty());
}

TEST(QueryParams, TextIsAListOfLines)
{
    TQuery q;
    // A call adds one line or more: the empty string gives a blank line, and the text with a line
    // break inside gives two. Three calls therefore make four lines.
    q.sqlAdd(QStringLiteral("SELECT T.* FROM ("));
    q.sqlAdd(QString());
    q.sqlAdd(QStringLiteral("SELECT :A X FROM DUAL\r\n) T"));
    EXPECT_EQ(q.SQL(), (QStringList{QStringLiteral("SELECT T.* FROM ("), QString(), QStringLiteral("SELECT :A X FROM DUAL"), QStringLiteral(") T")}));
    // Lines are joined with a single \n, whatever break they came with, and none is added at the
    // end.
    EXPECT_EQ(q.sqlText(), QStringLiteral("SELECT T.* FROM (\n\nSELECT :A X FROM DUAL\n) T"));
    EXPECT_EQ(q.ParamCount(), 1);
    q.sqlClear();
    EXPECT_EQ(q.ParamCount(), 0);
}

TEST(QueryParams, BeforeOpenMayRewriteTheText)
{
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'a'), (2, 'b')"));
    auto q = makeQuery(QStringLiteral("SELECT ID FROM T ORDER BY /*NUM(I)*/ ID DESC, /*NUM(F)*/ NAME"));
    int before = 0, after = 0;
    q->BeforeOpen = [&](TQuery& self) {
        ++before;
        // The two markers start as closed comments. After the replacement one comment runs from
        // the first to the second, so "ID DESC," drops out and the order is by NAME alone.
        self.setSql(self.sqlText().replace(QStringLiteral("/*NUM(I)*/"), QStringLiteral("/*NUM(R)"))
                        .replace(QStringLiteral("/*NUM(F)*/"), QStringLiteral("NUM(R)*/")));
    };
    q->AfterOpen = [&](TQuery& self) {
        ++after;
        // Sorted by NAME the first row is 'a' with ID 1; the text before the rewrite would have
        // put ID 2 first. The rewritten text is therefore the one that ran.
        EXPECT_EQ(self.Fields(0).AsInteger(), 1);
    };
    q->Open();
    // Setting the text inside the handler does not raise the event a second time.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

TEST(Fields, TypesFollowDeclaredTypesAndValues)
{
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT, DT, MEMO, PIC) VALUES "
                          "(1, 'Ana', 1234.5, '2026-01-31 10:20:30', 'long text', X'0102'), "
                          "(2, NULL, 10, '2026-02-01 00:00:00', NULL, NULL)"));
    auto q = makeQuery(QStringLiteral("SELECT ID, NAME, AMOUNT, DT, MEMO, PIC, COUNT(*) OVER () CNT, AMOUNT * 2 DOUBLED, "
                                      "SYSDATE NOW, TO_CHAR(ID) TXT FROM T ORDER BY ID"));
    q->Open();
    // In the order of the SELECT list. The first six columns have a declared type in the table;
    // the last four are expressions, which have none and still get a type.
    const FieldType expected[] = {FieldType::Integer, FieldType::String, FieldType::Float, FieldType::DateTime,
        FieldType::Memo, FieldType::Blob, FieldType::Integer, FieldType::Float, FieldType::DateTime, FieldType::String};
    // Has to stop the test on a mismatch, since the loop below indexes ten fields.
    ASSERT_EQ(q->FieldCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(q->Fields(i).DataType(), expected[i]) << q->Fields(i).FieldName().toStdString();

    EXPECT_EQ(q->FieldByName(QStringLiteral("AMOUNT")).DisplayText(), QStringLiteral("1234,5"));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("AMOUNT")).AsFloat(), 1234.5);
    // Rounded, not cut off: 1234.5 gives 1235.
    EXPECT_EQ(q->FieldByName(QStringLiteral("AMOUNT")).AsInteger(), 1235);
    EXPECT_EQ(q->FieldByName(QStringLiteral("DT")).DisplayText(), QStringLiteral("31/01/2026 10:20:30"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("DT")).asQDateTime(), QDateTime(QDate(2026, 1, 31), QTime(10, 20, 30)));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("DT")).AsDateTime(),
        velka::toDateTimeValue(QDateTime(QDate(2026, 1, 31), QTime(10, 20, 30))));
    EXPECT_EQ(q->FieldByName(QStringLiteral("DT")).AsVariant().typeId(), QMetaType::QDateTime);
    // The length is passed explicitly, so the comparison covers exactly the two bytes stored.
    EXPECT_EQ(q->FieldByName(QStringLiteral("PIC")).AsBytes(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(q->FieldByName(QStringLiteral("PIC")).DisplayText(), QStringLiteral("(BLOB)"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("MEMO")).AsString(), QStringLiteral("long text"));
    // 'Ana' is not a number, and asking for one is an error. A null NAME asked for a number gives
    // 0, as the next row shows.
    EXPECT_THROW(q->FieldByName(QStringLiteral("NAME")).AsFloat(), EDatabaseError);

    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("DT")).DisplayText(), QStringLiteral("01/02/2026")); // midnight: date only
    EXPECT_EQ(q->FieldByName(QStringLiteral("AMOUNT")).DisplayText(), QStringLiteral("10"));
    // A null reads as the empty value of the type asked for. Only IsNull or an invalid variant
    // tells it apart from a real empty text or zero.
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME")).AsString(), QString());
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME")).AsInteger(), 0);
    EXPECT_FALSE(q->FieldByName(QStringLiteral("NAME")).AsVariant().isValid());
}

namespace {

// The process's local time zone for one test; the previous one comes back after.
class ScopedTimeZone {
public:
    // Both members are read before the body overwrites TZ. Whether it was set is kept apart from
    // its value, because an empty variable and a missing one are not the same.
    explicit ScopedTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library caches the zone, so a changed TZ has no sure effect on its local-time
        // functions until this call. The destructor needs it for the same reason. The setting
        // belongs to the whole process, not just to this thread.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

// Dates are wall-clock values: bound as parameters and read back they keep their
// day and time whatever the local time zone does at that moment. The first case is
// a midnight that never happened in São Paulo (summer time began at 00:00 on
// 04/11/2018): a date that went through a local-time conversion turns into 01:00,
// or into no value at all, and no longer equals the stored midnight.
TEST(Dates, RoundTripWithoutLocalTimeConversion)
{
    // Comes first so that the zone holds for all the work of the fixture and its queries, and is
    // restored only after they are gone.
    ScopedTimeZone saoPaulo("America/Sao_Paulo");
    Fixture f;
    // set is applied twice, to the insert and to the search, so both sides bind the date the same
    // way. stored is the text expected in the table, display the text a field shows.
    struct Case {
        int id;
        std::function<void(TParam&)> set;
        const char* stored;
        const char* display;
    };
    // The second case adds 0.75 of a day, which is 18:00, and setAsDate must drop it. The fourth
    // goes through the untyped setValue and must bind the same text as the first.
    const Case cases[] = {
        {1, [](TParam& p) { p.setAsDate(QDate(2018, 11, 4)); }, "2018-11-04 00:00:00", "04/11/2018"},
        {2, [](TParam& p) { p.setAsDate(velka::toDateTimeValue(QDate(2018, 11, 4)) + 0.75); }, "2018-11-04 00:00:00",
         "04/11/2018"},
        {3, [](TParam& p) { p.setAsDateTime(QDateTime(QDate(2026, 1, 31), QTime(10, 20, 30))); }, "2026-01-31 10:20:30",
         "31/01/2026 10:20:30"},
        {4, [](TParam& p) { p.setValue(QDate(2018, 11, 4)); }, "2018-11-04 00:00:00", "04/11/2018"},
    };
    auto insert = makeQuery(QStringLiteral("INSERT INTO T (ID, DT) VALUES (:ID, :DT)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        insert->ParamByName(QStringLiteral("ID")).setAsInteger(c.id);
        c.set(insert->ParamByName(QStringLiteral("DT")));
        // The bound value is already text in the stored form, so neither SQLite nor Qt has a date
        // left to convert.
        EXPECT_EQ(insert->ParamByName(QStringLiteral("DT")).boundValue().toString(), QString::fromLatin1(c.stored));
        insert->ExecSQL();

        // TXT joins brackets to the column so that it comes back as plain text and shows what was
        // really stored. The condition on DT finds the row only if the text bound now equals that
        // text exactly.
        auto read = makeQuery(QStringLiteral("SELECT DT, '[' || DT || ']' TXT FROM T WHERE ID = :ID AND DT = :DT"));
        read->ParamByName(QStringLiteral("ID")).setAsInteger(c.id);
        c.set(read->ParamByName(QStringLiteral("DT")));
        read->Open();
        ASSERT_FALSE(read->IsEmpty()) << "the bound date does not equal the stored one";
        EXPECT_EQ(read->FieldByName(QStringLiteral("TXT")).AsString(), QStringLiteral("[%1]").arg(QLatin1String(c.stored)));
        const TField& dt = read->FieldByName(QStringLiteral("DT"));
        EXPECT_EQ(dt.DisplayText(), QString::fromLatin1(c.display));
        QDate day;
        QTime time;
        // The expected value is built from a separate day and time, without a QDateTime that could
        // bring the local zone into the check itself.
        ASSERT_TRUE(parseDbDateTime(QLatin1StringView(c.stored), day, time));
        // The whole part is the day and the fraction the time: 10:20:30 is 37230000 ms, and
        // divided by 86400000 that is about 0.4309.
        EXPECT_DOUBLE_EQ(dt.AsDateTime(), velka::toDateTimeValue(day) + time.msecsSinceStartOfDay() / 86400000.0);
    }
}

TEST(Fields, ExpressionColumnTakesTheTypeOfItsFirstValue)
{
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO T (ID, AMOUNT) VALUES (1, NULL), (2, 2.5)"));
    // Adding 0 strips the column of its declared type, so the type has to come from a value, and
    // the first row has only a null to offer.
    auto q = makeQuery(QStringLiteral("SELECT AMOUNT + 0 X FROM T ORDER BY ID"));
    q->Open();
    EXPECT_TRUE(q->Fields(0).IsNull());
    q->Next();
    // The type is settled by 2.5 in the second row, after the query was already open.
    EXPECT_EQ(q->Fields(0).DataType(), FieldType::Float);
    EXPECT_EQ(q->Fields(0).DisplayText(), QStringLiteral("2,5"));
}

TEST(CachedEdits, StayLocalAndFollowEditPostCancel)
{
    Fixture f;
    f.exec(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'a'), (2, 'b')"));
    // SEL is a constant with no table column behind it. It can be edited because edits live only
    // in the rows the query holds.
    auto q = makeQuery(QStringLiteral("SELECT 0 SEL, ID, NAME FROM T ORDER BY ID"));
    q->Open();
    EXPECT_THROW(q->Edit(), EDatabaseError); // read-only without cached updates
    EXPECT_THROW(q->setCachedUpdates(true), EDatabaseError); // not while open
    q->Close();
    q->setCachedUpdates(true);
    q->Open();
    QSignalSpy changed(q.get(), &TQuery::rowChanged);

    EXPECT_THROW(q->FieldByName(QStringLiteral("SEL")).setAsInteger(1), EDatabaseError); // not in edit mode
    q->Edit();
    q->FieldByName(QStringLiteral("SEL")).setAsInteger(1);
    q->FieldByName(QStringLiteral("NAME")).setAsString(QStringLiteral("changed"));
    q->Next(); // moving posts the edit
    q->Edit();
    q->FieldByName(QStringLiteral("SEL")).setAsInteger(1);
    // Puts back the values the row had before Edit. The first row, already posted by Next, is not
    // affected.
    q->Cancel();
    EXPECT_EQ(q->FieldByName(QStringLiteral("SEL")).AsInteger(), 0);
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("changed"));
    // At least one and not an exact number, so the test does not fix how many signals a post sends
    // out.
    EXPECT_GE(changed.count(), 1);

    // Row and column count from 0 here, so this is SEL of the row with ID 2, while the cursor
    // stands on ID 1. It needs no Edit call first.
    q->setValue(1, 0, 1); // a grid's edit of a row that is not current
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);

    // Nothing reached the database, and reopening reads it again.
    q->Close();
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("SEL")).AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("a"));
}

TEST(Fetching, RowsArriveAsNeededAndStatementsAreReused)
{
    Fixture f;
    insertRows(f, 1000);
    auto q = makeQuery(QStringLiteral("SELECT ID, NAME FROM T WHERE ID > :FROM ORDER BY ID"));
    q->ParamByName(QStringLiteral("FROM")).setAsInteger(0);
    Engine& engine = Engine::instance();
    // Sets the counters to zero after the fixture and the inserts, so that the exact numbers below
    // belong to this query alone.
    engine.resetStatistics();

    q->Open();
    // Open reads just the first row, which it needs to know whether the result is empty.
    EXPECT_EQ(engine.statistics().rowsFetched, 1u);
    for (int i = 0; i < 10; ++i)
        q->Next();
    // One row from Open and ten from the loop.
    EXPECT_EQ(engine.statistics().rowsFetched, 11u);
    EXPECT_EQ(q->fetchedRowCount(), 11);
    q->First(); // rows already read are kept
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    EXPECT_EQ(engine.statistics().rowsFetched, 11u);
    EXPECT_EQ(q->RecordCount(), 1000);
    q->setRecNo(300); // past the first block of kept rows
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("n300"));
    q->Last();
    EXPECT_EQ(q->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("n1000"));

    // The detail-statement pattern: close, new value, open; compiled once.
    for (int from = 10; from < 60; from += 10) {
        // The value may only change between Close and Open. Close keeps the statement prepared, so
        // these rounds add executions but no prepares.
        q->Close();
        q->ParamByName(QStringLiteral("FROM")).setAsInteger(from);
        q->Open();
        // The condition is ID > :FROM, so a value of 10 starts at 11. Rows left from the previous
        // round would show here.
        EXPECT_EQ(q->Fields(0).AsInteger(), from + 1);
    }
    EXPECT_EQ(engine.statistics().prepares, 1u);
    // The first Open and five rounds, for 10, 20, 30, 40 and 50.
    EXPECT_EQ(engine.statistics().executions, 6u);

    // Writing back the same text keeps the statement; a different text compiles anew.
    q->setSql(q->SQL());
    q->Open();
    EXPECT_EQ(engine.statistics().prepares, 1u);
    // One trailing space is enough to count as a different text: the query closes and the next
    // Open compiles again.
    q->setSql(q->sqlText() + QStringLiteral(" "));
    EXPECT_FALSE(q->Active());
    q->Open();
    EXPECT_EQ(engine.statistics().prepares, 2u);
}

// A forward-only query drops the rows the cursor has left: every row still reads
// whole (the current one is kept across each drop, texts and nulls included),
// rows are numbered from the first, and moving back is refused.
TEST(Fetching, ForwardOnlyQueryReadsEveryRowHoldingFew)
{
    Fixture f;
    insertRows(f, 1000);
    // Mixes nulls into the names, in rows 7, 14 and so on, so that a text left in reused memory
    // would be noticed.
    f.exec(QStringLiteral("UPDATE T SET NAME = NULL WHERE ID % 7 = 0"));
    auto q = makeQuery(QStringLiteral("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID"));
    q->setUniDirectional(true);
    QSignalSpy moved(q.get(), &TQuery::currentRowChanged);
    q->Open();
    EXPECT_THROW(q->setUniDirectional(false), EDatabaseError) << "set while closed";
    q->First(); // still on the first row: allowed
    int id = 0;
    int mostHeld = 0;
    for (; !q->Eof(); q->Next()) {
        ++id;
        ASSERT_EQ(q->Fields(0).AsInteger(), id);
        ASSERT_EQ(q->RecNo(), id);
        ASSERT_EQ(q->Fields(1).IsNull(), id % 7 == 0) << id;
        if (id % 7 != 0) {
            ASSERT_EQ(q->Fields(1).AsString(), QStringLiteral("n%1").arg(id));
        }
        ASSERT_DOUBLE_EQ(q->Fields(2).AsFloat(), id * 0.5);
        // Measured at each row, because the count goes down again whenever rows are dropped.
        mostHeld = std::max(mostHeld, q->fetchedRowCount());
    }
    EXPECT_EQ(id, 1000);
    EXPECT_EQ(q->Fields(0).AsInteger(), 1000) << "at the end the last row stays current";
    // The bound is on the rows held at one time; without the dropping it would reach 1000.
    EXPECT_LE(mostHeld, 64);
    EXPECT_EQ(q->RecordCount(), 1000);
    // The signal carries the row counted from 0, so the last of 1000 rows is 999 while RecNo says
    // 1000.
    EXPECT_EQ(moved.last().at(0).toInt(), 999);

    // Locate is refused along with the plain moves, because ID 5 was dropped long ago and could
    // not be found again.
    for (const auto& back : std::vector<std::function<void()>>{[&] { q->Prior(); }, [&] { q->First(); },
                                                                 [&] { q->setRecNo(3); },
                                                                 [&] { q->Locate(QStringLiteral("ID"), 5); }})
        EXPECT_THROW(back(), EDatabaseError);

    // Reopened, it reads from the first row again.
    q->Close();
    q->Open();
    // Jumping ahead is allowed: the rows in between are read and passed over.
    q->setRecNo(500);
    EXPECT_EQ(q->Fields(0).AsInteger(), 500);
}

// A query reopened for every row of a report reuses the memory of its earlier
// result: nothing of that result may show through in the next one.
TEST(Fetching, AReopenedQueryShowsNothingOfItsEarlierRows)
{
    Fixture f;
    insertRows(f, 300);
    // With K = 1 the columns carry values, with any other K they are all null. The third is 5000
    // characters long, so that a large text takes part in the reuse as well.
    auto q = makeQuery(QStringLiteral("SELECT CASE WHEN :K = 1 THEN ID END A, CASE WHEN :K = 1 THEN NAME END B, "
                                      "CASE WHEN :K = 1 THEN printf('%.5000c', 'x') END C "
                                      "FROM T WHERE ID <= :N ORDER BY ID"));
    // Each run follows one that could leave traces: 300 full rows and then 300 null ones, later
    // short results after long ones, with values and nulls taking turns.
    const struct {
        int k, n;
    } runs[] = {{1, 300}, {0, 300}, {1, 3}, {0, 2}, {1, 1}};
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << "K=" << run.k << " N=" << run.n);
        q->Close();
        q->ParamByName(QStringLiteral("K")).setAsInteger(run.k);
        q->ParamByName(QStringLiteral("N")).setAsInteger(run.n);
        q->Open();
        ASSERT_EQ(q->RecordCount(), run.n);
        // Checks the first, a middle and the last row: 1, 151 and 300 for 300 rows. For 1 or 2
        // rows some of these fall together, which does no harm.
        for (int row : {1, run.n / 2 + 1, run.n}) {
            q->setRecNo(row);
            if (run.k == 1) {
                EXPECT_EQ(q->Fields(0).AsInteger(), row);
                EXPECT_EQ(q->Fields(1).AsString(), QStringLiteral("n%1").arg(row));
                EXPECT_EQ(q->Fields(2).AsString(), QString(5000, QLatin1Char('x')));
            } else {
                for (int c = 0; c < 3; ++c)
                    EXPECT_TRUE(q->Fields(c).IsNull()) << "column " << c;
            }
        }
    }
    // Fewer columns, then more than before: the kept block is used only where it fits.
    q->Close();
    q->setSql(QStringLiteral("SELECT ID FROM T WHERE ID <= 2"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    q->Close();
    // Seven columns after one, and 280 rows after two, so memory laid out for the previous shape
    // cannot serve as it is.
    q->setSql(QStringLiteral("SELECT ID, NAME, ID, NAME, ID, NAME, NULL X FROM T WHERE ID <= 280 ORDER BY ID"));
    q->Open();
    EXPECT_EQ(q->RecordCount(), 280);
    // A row far into the result, where a wrong row width would have added up to a visible shift.
    q->setRecNo(270);
    EXPECT_EQ(q->Fields(5).AsString(), QStringLiteral("n270"));
    EXPECT_TRUE(q->Fields(6).IsNull());
}

TEST(Fetching, TableModelFollowsTheQuery)
{
    Fixture f;
    insertRows(f, 600);
    auto q = makeQuery(QStringLiteral("SELECT ID, NAME, AMOUNT FROM T ORDER BY ID"));
    // Needed for setData below: without cached updates the query is read-only. It must be set
    // while the query is closed.
    q->setCachedUpdates(true);
    // The model gets a plain pointer and is declared after the query, so it is destroyed before
    // it.
    QueryTableModel model(q.get());
    model.setEditableColumns({1});
    EXPECT_EQ(model.rowCount(), 0);
    q->Open();
    // Only the row that Open itself reads is there yet; the view has to ask for the others.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    // The one row from Open and a batch of 256.
    EXPECT_EQ(model.rowCount(), 257);
    // Row 2 counted from 0 is ID 3, and 3 * 0.5 is shown with a decimal comma.
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("1,5"));

    for (int i = 0; i < 300; ++i)
        q->Next(); // the cursor reads past what the view asked for
    // The cursor is on the 301st row now. The model must announce rows that the query read by
    // itself, not only those it fetched for the view.
    EXPECT_EQ(model.rowCount(), 301);

    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.setData(model.index(0, 0), 9)); // not an editable column
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("edited")));
    // The spy was there for both calls, so a count of one also shows that the refused edit sent no
    // signal.
    EXPECT_EQ(dataChanged.count(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("edited"));

    q->Close();
    // Closing the query must empty the model too, or a view would go on asking for rows that no
    // longer exist.
    EXPECT_EQ(model.rowCount(), 0);
}
