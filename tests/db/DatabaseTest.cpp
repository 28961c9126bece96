// Database components, sessions and handles: borrowing, owning, refusing.
#include "FakeErp.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/TQuery.h"

#include <gtest/gtest.h>

using namespace velka::db;
using velka::db::test::kDriver;

namespace {

// Turns a refusal into text that a test can compare whole. Only EDatabaseError is caught; another
// exception type passes through and fails the test, and an action that succeeds gives the marker
// text, which matches none of the messages expected here.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The database is spelled in capitals here while the tests call theirs "Data_Base", so each call
// also goes through the lookup that ignores case. The query is local: it is gone on return and
// leaves no dataset attached.
QVariant scalar(const QString& sql)
{
    TQuery q;
    q.setDatabaseName(QStringLiteral("DATA_BASE"));
    q.setSql(sql);
    q.Open();
    return q.Fields(0).AsVariant();
}

// Plays the outside owner of a connection. Declare it before the TDatabase that borrows the
// handle: locals die in reverse order, so the borrower goes first.
struct Host {
    ~Host()
    {
        // A test may have closed the handle itself, and closing it twice throws, which inside a
        // destructor would end the process.
        if (Engine::instance().isOpen(handle))
            Engine::instance().closeDatabase(handle);
    }
    // The comma operator makes sure the driver is registered before the engine is asked to open
    // it.
    DbHandle handle = (velka::db::test::registerFakeDriver(), Engine::instance().openDatabase(kDriver, {}));
};

} // namespace

TEST(Database, NamesCompareWithoutCaseAndMustBeUnique)
{
    TDatabase db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    EXPECT_EQ(TDatabase::find(QStringLiteral("data_base")), &db);
    EXPECT_EQ(TDatabase::find(QStringLiteral("data_base"), QStringLiteral("Other")), nullptr);
    TDatabase twin;
    EXPECT_EQ(errorOf([&] { twin.setDatabaseName(QStringLiteral("DATA_BASE")); }),
        QStringLiteral("Duplicate database name 'DATA_BASE'"));
}

TEST(Database, BorrowsAHandleAndReleasesItWithoutClosingIt)
{
    Host host;
    TDatabase db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.setDriverName(kDriver);
    db.setParams(QStringList{QStringLiteral("LANGUAGE=1")});
    bool connected = false;
    db.AfterConnect = [&](TDatabase&) { connected = true; };

    db.setHandle(host.handle);
    EXPECT_TRUE(db.Connected());
    EXPECT_FALSE(db.ownsConnection());
    EXPECT_EQ(scalar(QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("TESTER"));
    EXPECT_FALSE(connected); // binding a handle never raises the event

    // The parameter list is frozen while connected.
    EXPECT_EQ(errorOf([&] { db.setParams(QStringLiteral("LANGUAGE=3\r\nDEFAULT COMPANY=12\r\n")); }),
        QStringLiteral("Cannot perform this operation on an open database"));

    TQuery open;
    open.setDatabaseName(QStringLiteral("Data_Base"));
    open.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
    open.Open();
    // Only the open query counts: the one inside scalar was destroyed when it returned.
    ASSERT_EQ(db.DataSetCount(), 1);

    db.setHandle(NoHandle);
    EXPECT_FALSE(open.Active()); // releasing closes the attached datasets
    EXPECT_TRUE(Engine::instance().isOpen(host.handle));
    // The text refused above is accepted once the handle is released. It is split at the line
    // breaks, and the final one adds no empty entry.
    db.setParams(QStringLiteral("LANGUAGE=3\r\nDEFAULT COMPANY=12\r\n"));
    EXPECT_EQ(db.Params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("DEFAULT COMPANY=12")}));
    EXPECT_EQ(db.paramValue(QStringLiteral("default company")), QStringLiteral("12"));
    db.setHandle(host.handle);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 2 FROM DUAL")).toInt(), 2);
}

TEST(Database, RefusesForeignAndUnknownHandles)
{
    velka::db::test::registerFakeDriver();
    Session& other = Engine::instance().session(QStringLiteral("Other"));
    const DbHandle foreign = Engine::instance().openDatabase(other, kDriver, {});
    TDatabase db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.setParams(QStringList{QStringLiteral("A=1")});
    EXPECT_EQ(errorOf([&] { db.setHandle(foreign); }), QStringLiteral("Database handle owned by a different session"));
    EXPECT_FALSE(db.Connected());
    // A refused handle changes nothing: the component stays disconnected and keeps its parameters.
    EXPECT_EQ(db.Params(), QStringList{QStringLiteral("A=1")});
    EXPECT_EQ(errorOf([&] { db.setHandle(0x7); }), QStringLiteral("Invalid database handle"));
    EXPECT_EQ(&Engine::instance().ownerOf(foreign), &other);
    Engine::instance().closeDatabase(foreign);
    // A closed handle is unknown from then on, hence the isOpen checks in Host and Fixture.
    EXPECT_EQ(errorOf([&] { Engine::instance().closeDatabase(foreign); }), QStringLiteral("Invalid database handle"));
}

TEST(Database, OwnerClosingTheHandleEndsTheBorrowersStatements)
{
    Host host;
    TDatabase db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.setHandle(host.handle);
    TQuery q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
    q.Open();
    q.Close();
    // Close ends the cursor but keeps the compiled statement, which is what the owner's close must
    // then take away.
    ASSERT_TRUE(q.Prepared());
    Engine::instance().closeDatabase(host.handle);
    EXPECT_FALSE(q.Prepared());
    // The component was never told to let go of the handle, and the error surfaces at the next use
    // of the query.
    EXPECT_EQ(errorOf([&] { q.Open(); }), QStringLiteral("Invalid database handle"));
}

TEST(Database, OpensItsOwnConnectionAndRunsAfterConnectOnce)
{
    velka::db::test::registerFakeDriver();
    TDatabase db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.setDriverName(kDriver);
    db.setParams(QStringList{QStringLiteral("SERVER NAME=/nowhere"), QStringLiteral("USER NAME=u"), QStringLiteral("PASSWORD=p")});
    QStringList steps;
    // The handler queries the same database while it is being connected, so that query must use
    // the new connection instead of starting another connect.
    db.AfterConnect = [&](TDatabase& sender) {
        steps << QStringLiteral("connect");
        TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY WRONG"));
        q.ExecSQL(); // fails: the error reaches the query that needed the connection
        steps << sender.paramValue(QStringLiteral("USER NAME"));
    };
    // Nothing opened the database explicitly; the query does it. FakeSession knows APP_ROLE but
    // not this password, so the handler throws through the connect.
    EXPECT_TRUE(errorOf([] { scalar(QStringLiteral("SELECT 1 FROM DUAL")); }).startsWith(QStringLiteral("ORA-01979")));
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(db.ownsConnection());
    const DbHandle own = db.Handle();
    // The connection stayed open; later queries use it without connecting again.
    EXPECT_EQ(scalar(QStringLiteral("SELECT 5 FROM DUAL")).toInt(), 5);
    // One entry proves two things: the failed ExecSQL left the handler before its second append,
    // and the later query did not run the handler again.
    EXPECT_EQ(steps, QStringList{QStringLiteral("connect")});
    db.Close();
    EXPECT_FALSE(Engine::instance().isOpen(own)); // its own connection closes with it

    db.setParams(QStringList{QStringLiteral("PASSWORD=wrong")});
    // Without the handler the error can only come from the logon, which FakeDriver::open refuses
    // for this password.
    db.AfterConnect = nullptr;
    EXPECT_EQ(errorOf([] { scalar(QStringLiteral("SELECT 1 FROM DUAL")); }),
        QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    EXPECT_FALSE(db.Connected());
}

TEST(Database, TransactionsAndUnknownDatabase)
{
    Host host;
    TDatabase db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    db.setHandle(host.handle);
    TQuery q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // Created before the transaction starts, so the rollback takes back the row and not the table.
    q.setSql(QStringLiteral("CREATE TABLE X (A INTEGER)"));
    q.ExecSQL();
    db.StartTransaction();
    EXPECT_TRUE(db.InTransaction());
    q.setSql(QStringLiteral("INSERT INTO X VALUES (1)"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    db.Rollback();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM X")).toInt(), 0);

    TQuery lost;
    lost.setDatabaseName(QStringLiteral("Nowhere"));
    lost.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
    EXPECT_EQ(errorOf([&] { lost.Open(); }), QStringLiteral("Database 'Nowhere' not found"));
}

TEST(Database, PassThroughDriversGetTheTextUnchanged)
{
    // Qt's own SQLite driver stands in for QOCI/QODBC here: no adapter, no DUAL,
    // Oracle functions unknown; parameters bound by name.
    const DbHandle h = Engine::instance().openDatabase(QStringLiteral("QSQLITE"), {QStringLiteral("SERVER NAME=:memory:")});
    {
        // The inner block destroys the query and the component before the handle they use is
        // closed.
        TDatabase db;
        db.setDatabaseName(QStringLiteral("Data_Base"));
        db.setHandle(h);
        TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("SELECT :A * 2, 'x::y', 'a' || NULL"));
        // Only :A counts; the doubled colon sits inside a string literal and stays as text.
        ASSERT_EQ(q.ParamCount(), 1);
        q.ParamByName(QStringLiteral("a")).setAsInteger(2);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 4);
        EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("x::y"));
        EXPECT_TRUE(q.Fields(2).IsNull()); // SQLite's own ||, untranslated
        EXPECT_TRUE(errorOf([] { scalar(QStringLiteral("SELECT NVL(1, 2) FROM DUAL")); }).contains(QStringLiteral("DUAL")));
    }
    Engine::instance().closeDatabase(h);
}
