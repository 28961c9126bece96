// Binding the library to the host's connection: the session rows the host
// leaves become the database component's parameter list and choose the language.
#include "plugin/SessionHandoff.h"
#include "datamodule/U_Datamodule_Library.h"

#include "tests/support/TestFixture.h"
#include "platform/ui/LibraryState.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using velka::DataModule_Library;
using velka::TDataModule_Library;

// One row of the host's session table. `order` goes into N_VALUE and decides the place in the
// parameter list, whatever the order of insertion: in TwoRowsInOrder the row with order 2 is
// inserted first and still comes out second.
struct Row {
    QString name;
    QString value;
    double order;
};

// Sets up a host connection and a library module side by side on one database handle, so a test
// can play the host with insert(), call DBSync, and look at the result from both sides.
class SessionHandoff : public ::testing::Test {
protected:
    SessionHandoff()
    {
        host.setDatabaseName(QStringLiteral("Host_Base"));
        // The host component shares the handle that the tests pass to DBSync, so both sides work
        // over the same connection.
        host.setHandle(handle);
        DataModule_Library = module.get();
        // Set for each test because the state outlives the fixture: one test below leaves it at
        // Exited.
        velka::setLibraryState(velka::LibraryState::Loaded);
    }
    ~SessionHandoff() override
    {
        // The module goes first, while the handle it may be bound to is still open; the members,
        // `fx` among them, are destroyed after this body. Resetting an already empty pointer does
        // nothing, so a test may free the module itself.
        module.reset();
        host.setHandle(velka::db::NoHandle);
    }

    // The rows go in as the host writes them; plain SQLite on the database files,
    // committed before the library reads them over the host's connection.
    void insert(const std::vector<Row>& rows)
    {
        for (const auto& row : rows) {
            // The three-argument arg() fills the places in one pass, so a "%1" inside a value is
            // not expanded again. The values land between quotes as they are, so test rows must
            // hold no single quote.
            fx.exec(QStringLiteral("INSERT INTO VELKA.VELKA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('%1', '%2', %3)")
                        .arg(row.name, row.value, QString::number(row.order)));
        }
    }

    // Names of the session rows the host still sees, in name order.
    QStringList remainingRows()
    {
        // Reads through the host's component, so the answer does not depend on what the library's
        // component is bound to.
        velka::db::TQuery q;
        q.setDatabaseName(QStringLiteral("Host_Base"));
        q.setSql(QStringLiteral("select name from velka.velka_session order by name"));
        q.Open();
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.Fields(0).AsString();
        return names;
    }

    velka::db::TDatabase& database() { return *module->Database1; }
    int language() { return module->siLangDispatcher_Main->activeLanguage(); }

    // Declaration order matters: `handle` is opened from `fx`, and `module` takes the path of
    // `programDir`, so each must come after what it uses.
    velka::erp::TestDatabase fx;
    velka::db::DbHandle handle = fx.openHandle();
    velka::db::TDatabase host;
    QTemporaryDir programDir;
    std::unique_ptr<TDataModule_Library> module =
        std::make_unique<TDataModule_Library>(TDataModule_Library::Options{programDir.path()});
};

// Rows to insert and what one DBSync must make of them: `params` in list order, `language` as the
// active number, `remaining` as the names left in the table, sorted.
struct HandoffCase {
    const char* label;
    std::vector<Row> rows;
    QStringList params;
    int language;
    QStringList remaining;
};

// Uses WithParamInterface because SessionHandoff already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class SessionRows : public SessionHandoff, public ::testing::WithParamInterface<HandoffCase> {};

TEST_P(SessionRows, BecomeTheParameterListAndTheLanguage)
{
    const auto& c = GetParam();
    insert(c.rows);
    velka::DBSync(handle);

    EXPECT_EQ(database().Params(), c.params);
    EXPECT_EQ(language(), c.language);
    EXPECT_EQ(remainingRows(), c.remaining);
    EXPECT_EQ(database().Handle(), handle);
    // The handle is borrowed: freeing the module must not close the host's connection.
    EXPECT_FALSE(database().ownsConnection());
    EXPECT_EQ(database().DataSetCount(), 0) << "the session query must be freed";
}

const QString kLong = QString(10000, QLatin1Char('x'));

// A missing, empty, fractional or non-numeric language gives 1, while 9 is taken as it is. The
// prefix must start the name in capitals for a row to be taken, but is then removed wherever it
// occurs: "*BDE*X*BDE*Y" becomes "XY".
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRows,
    ::testing::Values(
        HandoffCase{"TwoRowsInOrder",
                    {{"*BDE*DEFAULT COMPANY", "12", 2}, {"*BDE*LANGUAGE", "3", 1}},
                    {"LANGUAGE=3", "DEFAULT COMPANY=12"}, 3, {}},
        HandoffCase{"NoRows", {}, {}, 1, {}},
        HandoffCase{"LanguageNotANumber", {{"*BDE*LANGUAGE", "ingles", 1}}, {"LANGUAGE=ingles"}, 1, {}},
        HandoffCase{"LanguageEmpty", {{"*BDE*LANGUAGE", "", 1}}, {"LANGUAGE="}, 1, {}},
        HandoffCase{"LanguageFraction", {{"*BDE*LANGUAGE", "2.5", 1}}, {"LANGUAGE=2.5"}, 1, {}},
        HandoffCase{"LanguageOutsideTheList", {{"*BDE*LANGUAGE", "9", 1}}, {"LANGUAGE=9"}, 9, {}},
        HandoffCase{"TwoLanguageRowsLowerOrderWins",
                    {{"*BDE*LANGUAGE", "2", 5}, {"*BDE*LANGUAGE", "3", 1}},
                    {"LANGUAGE=3", "LANGUAGE=2"}, 3, {}},
        HandoffCase{"EqualsSignInValue", {{"*BDE*CONNECT STRING", "a=b=c", 1}}, {"CONNECT STRING=a=b=c"}, 1, {}},
        HandoffCase{"PrefixTwiceInName", {{"*BDE*X*BDE*Y", "1", 1}}, {"XY=1"}, 1, {}},
        HandoffCase{"LowerCasePrefixNeitherReadNorDeleted",
                    {{"*bde*LANGUAGE", "2", 1}, {"*BDE*DEFAULT COMPANY", "7", 2}},
                    {"DEFAULT COMPANY=7"}, 1, {"*bde*LANGUAGE"}},
        HandoffCase{"OtherRowsStay", {{"APP*BDE*X", "1", 1}, {"*BDE*LANGUAGE", "2", 2}}, {"LANGUAGE=2"}, 2,
                    {"APP*BDE*X"}},
        HandoffCase{"LineBreakInValueMakesTwoLines",
                    {{"*BDE*NOTA", "linha1\nlinha2", 1}, {"*BDE*LANGUAGE", "3", 2}},
                    {"NOTA=linha1", "linha2", "LANGUAGE=3"}, 3, {}},
        HandoffCase{"TenThousandCharacterValue", {{"*BDE*GRANDE", kLong, 1}}, {"GRANDE=" + kLong}, 1, {}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST_F(SessionHandoff, SecondCallWithoutNewRowsEmptiesTheListAndResetsTheLanguage)
{
    insert({{"*BDE*LANGUAGE", "3", 1}, {"*BDE*DEFAULT COMPANY", "12", 2}});
    velka::DBSync(handle);
    // Proves the language really left 1, so the 1 expected below is a reset and not the starting
    // value.
    ASSERT_EQ(language(), 3);
    velka::DBSync(handle);
    EXPECT_TRUE(database().Params().isEmpty());
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(database().Handle(), handle);
}

TEST_F(SessionHandoff, ClosesOpenDatasetsAndLeavesTheHostConnectionOpen)
{
    // Binds the library's component first, so that the query below can open over it.
    velka::DBSync(handle);
    velka::db::TQuery open;
    open.setDatabaseName(QStringLiteral("Data_Base"));
    open.setSql(QStringLiteral("select 1 X from dual"));
    open.Open();
    velka::DBSync(handle);
    EXPECT_FALSE(open.Active());
    EXPECT_TRUE(velka::Application::instance().hasMainWindow());

    velka::setLibraryState(velka::LibraryState::Exited);
    module.reset();
    // The global is a plain pointer and would otherwise still point at the freed module in the
    // last call.
    DataModule_Library = nullptr;
    EXPECT_TRUE(velka::db::Engine::instance().isOpen(handle));
    // Outside the protocol after exit: an error, not a crash.
    EXPECT_THROW(velka::DBSync(handle), velka::Exception);
}

TEST_F(SessionHandoff, HandleOfAnotherSessionIsRefusedBeforeAnythingChanges)
{
    insert({{"*BDE*LANGUAGE", "3", 1}});
    const QStringList designTime = database().Params();
    const auto foreign = fx.openHandle(true, &velka::db::Engine::instance().session(QStringLiteral("Outra")));
    try {
        velka::DBSync(foreign);
        FAIL() << "a foreign handle was accepted";
    } catch (const velka::db::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    EXPECT_FALSE(database().Connected());
    EXPECT_EQ(database().Params(), designTime);
    EXPECT_EQ(language(), 1);
    // The row is still there because the refusal comes before the table is read or emptied.
    EXPECT_EQ(remainingRows(), QStringList{"*BDE*LANGUAGE"});
}

// A session that cannot read the table (its role not enabled): the component
// stays bound with its old list, the language stays, and no query is left behind.
TEST_F(SessionHandoff, UnreadableSessionTableLeavesTheOldList)
{
    insert({{"*BDE*LANGUAGE", "3", 1}});
    velka::DBSync(handle); // language 3, list from the host
    const QStringList before = database().Params();
    // A different language from the first row's, so a read that went through would show as 2
    // instead of 3.
    insert({{"*BDE*LANGUAGE", "2", 1}});

    const auto withoutRole = fx.openHandle(false);
    EXPECT_THROW(velka::DBSync(withoutRole), velka::db::EDatabaseError);
    // Binding comes before reading, so the new handle stays even though the call threw.
    EXPECT_EQ(database().Handle(), withoutRole);
    EXPECT_EQ(database().Params(), before);
    EXPECT_EQ(language(), 3);
    EXPECT_EQ(database().DataSetCount(), 0);
    EXPECT_EQ(remainingRows(), QStringList{"*BDE*LANGUAGE"});
}

} // namespace
