// Translate on both paths against the embedded database.
#include "ErrorsFixture.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/C_Form5.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Engine.h"
#include "platform/ui/MessageBoxes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>
#include <QToolButton>

#include <sqlite3.h>

using namespace velka;
using namespace velka::errors;
using namespace velka::errors::testing;

namespace {
const QString kUniqueMessage = QStringLiteral("ORA-00001: unique constraint (VELKA_FIN.PK_TITULO) violated");
// CTB_ONLINE in capitals is the mark that sends Translate down the accounting path; the message
// above lacks it and takes the normal one.
const QString kAccountingMessage = QStringLiteral("ORA-20001: CTB_ONLINE - conta contábil não parametrizada");
} // namespace

class TranslateTest : public ErrorsTest {
protected:
    TranslateTest()
    {
        // The first text holds a CR LF pair, so the tests can see how a stored line break reaches
        // the memo and the clipboard.
        fixture->exec(QStringLiteral("INSERT INTO VELKA.MENSAGEM_ERRO (SEQUENCIA, PADRAO, MENSAGEM) VALUES "
                                     "(1, 'ORA-00001', 'Registro já cadastrado.' || char(13) || char(10) || 'Verifique o código.'), "
                                     "(2, 'ORA-01400', 'Campo obrigatório não preenchido.')"));
    }
    // Counts the rows of every user and company, so another user's rows are included. It reads
    // through "Data_Base" and needs that connection open.
    int pendingRows() { return scalar(QStringLiteral("select count(*) from velka_fis.inconsistencia_pendente")).toInt(); }
    int recordedRows() { return scalar(QStringLiteral("select count(*) from velka_fis.inconsistencia_contabilizacao")).toInt(); }
};

TEST_F(TranslateTest, NormalPathShowsTheFriendlyTextAndKeepsTheTechnicalMessage)
{
    window->Translate(nullptr, db::EDatabaseError(kUniqueMessage));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].window, window.get());
    // The stored CR LF comes back as a single line feed, since toPlainText separates the memo's
    // lines that way.
    EXPECT_EQ(shown[0].memo, QStringLiteral("Registro já cadastrado.\nVerifique o código.")); // one memo line per text line
    EXPECT_EQ(window->sMensagemTecnica, kUniqueMessage);
}

TEST_F(TranslateTest, MarkInLowerCaseTakesTheNormalPath)
{
    addPending(1, 1, QStringLiteral("sem conta"));
    const QString message = QStringLiteral("ORA-20001: ctb_online - falha");
    // A plain Exception also works here, not just a database error. No stored pattern matches this
    // message, and the error window is shown all the same.
    window->Translate(nullptr, Exception(message));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].className, QStringLiteral("velka::errors::TF_Erro"));
    EXPECT_EQ(window->sMensagemTecnica, message);
    EXPECT_EQ(pendingRows(), 1); // nothing recorded, nothing cleared
    EXPECT_EQ(recordedRows(), 0);
}

TEST_F(TranslateTest, AccountingPathListsTheInconsistenciesThenClearsThem)
{
    // Values that the accounting path must leave alone; they are compared again at the end.
    window->sMensagemTecnica = QStringLiteral("earlier");
    window->Memo1->setPlainText(QStringLiteral("earlier text"));
    // The first two rows have no user and belong to different companies, the third belongs to
    // OUTRO. Both of the first are listed, which shows that the listing is neither limited to one
    // company nor open to other users' rows.
    addPending(1, 1, QStringLiteral("conta sem parametro"));
    addPending(2, 3, QStringLiteral("centro de custo"));
    addPending(3, 3, QStringLiteral("de outro usuario"), QStringLiteral("OUTRO"));
    int rowsSeen = -1;
    QString footer;
    // The list has to be read while it is showing, because Translate clears the table and releases
    // the window before it returns. The -1 in rowsSeen would remain if this were never called.
    onShow = [&](QDialog& dialog) {
        auto* list = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&dialog);
        ASSERT_NE(list, nullptr);
        rowsSeen = list->Q_Inconsistencia->RecordCount();
        footer = list->footerText();
    };
    window->Translate(nullptr, db::EDatabaseError(kAccountingMessage));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(rowsSeen, 2);
    EXPECT_EQ(footer, QStringLiteral("Total:2"));
    // Released once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown[0].window.isNull());
    EXPECT_EQ(recordedRows(), 0);
    EXPECT_EQ(pendingRows(), 1); // only the other user's row stays
    EXPECT_EQ(window->sMensagemTecnica, QStringLiteral("earlier"));
    EXPECT_EQ(window->Memo1->toPlainText(), QStringLiteral("earlier text"));
}

namespace {

// Records the statements the database runs on one connection.
class StatementTrace {
public:
    // SQLite calls the callback as each statement starts and hands back `this`, so the object must
    // stay at its address until the destructor switches the trace off with an empty mask.
    explicit StatementTrace(sqlite3* db) : m_db(db) { sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::callback, this); }
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    bool ran(const QString& part) const
    {
        return std::any_of(m_sql.begin(), m_sql.end(), [&](const QString& s) { return s.contains(part, Qt::CaseInsensitive); });
    }

private:
    static int callback(unsigned, void* self, void* statement, void*)
    {
        // The expanded text has the bound values filled in. SQLite allocates it for the caller, so
        // it must be given back with sqlite3_free once copied.
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        static_cast<StatementTrace*>(self)->m_sql << QString::fromUtf8(sql);
        sqlite3_free(sql);
        return 0;
    }
    sqlite3* m_db;
    QStringList m_sql;
};

} // namespace

TEST_F(TranslateTest, AccountingPathWithNothingRecordedShowsNothingAndStillClears)
{
    // With empty tables the row counts are zero whether or not the clearing ran, so the statements
    // themselves are watched.
    const StatementTrace trace(database->connection()->sqliteHandle());
    // Taken before the call: an equal count afterwards, once the deferred deletes have run, means
    // that the list window left nothing behind.
    const std::size_t owned = Application::instance().ownedCount();
    window->Translate(nullptr, db::EDatabaseError(kAccountingMessage));
    EXPECT_TRUE(shown.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Application::instance().ownedCount(), owned); // the window was created and released
    EXPECT_TRUE(trace.ran(QStringLiteral("grava_inconsistencia")));
    EXPECT_TRUE(trace.ran(QStringLiteral("zera_inconsistencia")));
    EXPECT_TRUE(trace.ran(QStringLiteral("DELETE FROM VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO")));
}

TEST_F(TranslateTest, AccountingPathClearsEvenWhenTheListFails)
{
    addPending(1, 1, QStringLiteral("conta"));
    // Throws while the list is showing, that is, after the rows were recorded and before they are
    // cleared. The error must still reach the caller, with both tables emptied on the way.
    onShow = [](QDialog&) { throw Exception(QStringLiteral("printer on fire")); };
    EXPECT_THROW(window->Translate(nullptr, db::EDatabaseError(kAccountingMessage)), Exception);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(recordedRows(), 0);
    EXPECT_EQ(pendingRows(), 0);
}

TEST_F(TranslateTest, FailingFriendlyQueryLeavesTranslateWithTheTechnicalMessageSet)
{
    // Only the named connection goes; the embedded database itself stays with the fixture.
    database.reset(); // the connection is gone
    EXPECT_THROW(window->Translate(nullptr, db::EDatabaseError(kUniqueMessage)), std::exception);
    EXPECT_TRUE(shown.empty());
    // The technical message is set before the friendly text is looked up, so it is there even
    // though that query failed.
    EXPECT_EQ(window->sMensagemTecnica, kUniqueMessage);
    EXPECT_TRUE(window->findChildren<db::TQuery*>().isEmpty()); // the query was freed

    // On the accounting path a failing record step shows nothing either.
    EXPECT_THROW(window->Translate(nullptr, db::EDatabaseError(kAccountingMessage)), std::exception);
    EXPECT_TRUE(shown.empty());
}

TEST_F(TranslateTest, CopyAfterTwoErrorsHoldsOnlyTheSecond)
{
    window->Translate(nullptr, db::EDatabaseError(kUniqueMessage));
    const QString second = QStringLiteral("ORA-01400: cannot insert NULL into (\"VELKA_FIN\".\"TITULO\".\"VALOR\")");
    window->Translate(nullptr, db::EDatabaseError(second));
    // Triggers the window's copy action, which reads the memo and the technical message as they
    // stand after the second error.
    window->Copiarinformaestcnicas1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\r\n"
                             "Campo obrigatório não preenchido.\r\n"
                             "\r\n"
                             "\r\n"
                             "****** Mensagem Técnica ******\r\n")
                  + second + QStringLiteral("\r\n"));
}

TEST(ErrorWindowCopy, TextForEveryMemoShape)
{
    struct Case {
        const char* memo;
        const char* expected;
    };
    // Each memo line is followed by CR LF, then come two blank lines. An empty memo counts as no
    // line at all, so its first case has only the two blank ones, while "a" adds one line and
    // "a\nb" adds two.
    const Case cases[] = {
        {"", "****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\nTEC\r\n"},
        {"a", "****** Mensagem Exibida ******\r\na\r\n\r\n\r\n****** Mensagem Técnica ******\r\nTEC\r\n"},
        {"a\nb", "****** Mensagem Exibida ******\r\na\r\nb\r\n\r\n\r\n****** Mensagem Técnica ******\r\nTEC\r\n"},
    };
    TF_Erro window;
    window.sMensagemTecnica = QStringLiteral("TEC");
    for (const Case& c : cases) {
        window.Memo1->setPlainText(QString::fromUtf8(c.memo));
        EXPECT_EQ(window.technicalInformation(), QString::fromUtf8(c.expected)) << c.memo;
    }
}

namespace {
// Lets a test raise an error from a real button handler. The click runs the current `action`, so
// it can be replaced between clicks on the same form.
class FailingWindow : public forms::TF_Single_Form5 {
public:
    std::function<void()> action;
    void B_SairClick(QObject*) override { action(); }
};
} // namespace

TEST_F(TranslateTest, InstalledHandlerGetsHandlerErrorsButNotSilentAborts)
{
    // Installs the handler on the fixture's own window, without going through DBSync or the global
    // pointer.
    installTranslate(*window);
    FailingWindow form;
    form.action = [] { throw db::EDatabaseError(QStringLiteral("ORA-01400: cannot insert NULL")); };
    form.B_Sair->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].memo, QStringLiteral("Campo obrigatório não preenchido."));

    form.action = [] { Abort(); };
    form.B_Sair->click();
    EXPECT_EQ(shown.size(), 1u);

    // An error of Translate itself is not handled again: the plain error box shows it.
    ui::ScopedMessageResponder boxes;
    // Without the connection the friendly query fails inside Translate. The handler is not entered
    // a second time, so one message box appears and `shown` stays at one.
    database.reset();
    form.action = [] { throw db::EDatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel")); };
    form.B_Sair->click();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(window->sMensagemTecnica, QStringLiteral("ORA-03113: end-of-file on communication channel"));
    // The handler still refers to the fixture's window, which is destroyed right after the test.
    Application::instance().resetErrorHandler();
}
