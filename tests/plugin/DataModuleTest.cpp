// The shared data module: its database component, its own connection with the
// three session statements, the localizer's file, and SetEmpresa.
#include "datamodule/U_Datamodule_Library.h"
#include "datamodule/U_Funcoes.h"

#include "erp/ErpSession.h"
#include "tests/support/TestFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Localizer.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using velka::TDataModule_Library;

// Points the library's deployment settings at a file for the test's duration.
class ScopedSettingsFile {
public:
    // The old value is saved in the initializer list, before the body overwrites the variable. The
    // variable is read again when a module is built, so a scope has to exist before the module it
    // is meant for.
    explicit ScopedSettingsFile(const QString& path)
        : m_previous(qgetenv("VELKA_SETTINGS"))
    {
        qputenv("VELKA_SETTINGS", QFile::encodeName(path));
    }
    ~ScopedSettingsFile()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to empty text,
        // so either state ends as unset.
        if (m_previous.isEmpty())
            qunsetenv("VELKA_SETTINGS");
        else
            qputenv("VELKA_SETTINGS", m_previous);
    }

private:
    QByteArray m_previous;
};

// Collects the errors the application object's handler receives.
class ScopedErrorCatcher {
public:
    ScopedErrorCatcher()
    {
        // The handler captures this and appends to messages, so it must not outlive the catcher;
        // the destructor takes it out before the list is destroyed.
        velka::Application::instance().setErrorHandler(
            [this](QObject*, const std::exception& e) { messages << velka::exceptionMessage(e); });
    }
    ~ScopedErrorCatcher() { velka::Application::instance().resetErrorHandler(); }
    QStringList messages;
};

// A module whose localizer looks in an empty folder, so nothing beside the test program interferes.
struct Module {
    // Declared before module because members are built in this order: the path must exist when the
    // module's initializer reads it, and the folder is removed only after the module is gone.
    QTemporaryDir programDir;
    std::unique_ptr<TDataModule_Library> module =
        std::make_unique<TDataModule_Library>(TDataModule_Library::Options{programDir.path()});
};

TEST(DataModule, ComponentsAndDesignTimeParameters)
{
    QTemporaryDir dir;
    // The file is never created, so the module finds no settings and the parameter list below
    // shows the built-in values alone.
    ScopedSettingsFile settings(dir.filePath(QStringLiteral("absent.ini")));
    Module m;
    auto& db = *m.module->Database1;
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("Data_Base"));
    EXPECT_EQ(db.DriverName(), QStringLiteral("ORACLE"));
    EXPECT_EQ(db.SessionName(), QStringLiteral("Default"));
    EXPECT_FALSE(db.Connected());
    // Queries find it by name without regard to case.
    EXPECT_EQ(velka::db::TDatabase::find(QStringLiteral("data_base")), &db);

    const std::pair<const char*, const char*> expected[] = {
        {"NET PROTOCOL", "TNS"}, {"OPEN MODE", "READ/WRITE"}, {"SCHEMA CACHE SIZE", "8"},
        {"LANGDRIVER", "BLLT1PT0"}, {"SQLQRYMODE", "SERVER"}, {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
        {"SCHEMA CACHE TIME", "-1"}, {"MAX ROWS", "-1"}, {"BATCH COUNT", "200"}, {"ENABLE SCHEMA CACHE", "FALSE"},
        {"SCHEMA CACHE DIR", ""}, {"ENABLE BCD", "FALSE"}, {"ENABLE INTEGERS", "FALSE"}, {"LIST SYNONYMS", "NONE"},
        {"ROWSET SIZE", "20"}, {"BLOBS TO CACHE", "6144"}, {"BLOB SIZE", "8192"}, {"DEFAULT COMPANY", "1"},
        // Without a settings file no server or credentials are known: none is built in.
        {"SERVER NAME", ""}, {"USER NAME", ""}, {"PASSWORD", ""}};
    // The loop below only proves that each expected line is present. Together with the equal
    // count, 21 distinct names, it also proves that there is no further parameter.
    EXPECT_EQ(db.Params().size(), static_cast<qsizetype>(std::size(expected)));
    for (const auto& [name, value] : expected) {
        // The whole line is compared, so "SERVER NAME=" matches only when nothing follows the
        // equals sign; a server filled in from elsewhere would fail here.
        EXPECT_TRUE(db.Params().contains(QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(value)))
            << name;
    }

    auto* dispatcher = m.module->siLangDispatcher_Main;
    EXPECT_EQ(dispatcher->activeLanguage(), 1);
    EXPECT_EQ(dispatcher->langNames(),
              (QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}));
    EXPECT_EQ(m.module->Main_StyleRepository.styles.size(), 23u);
    EXPECT_EQ(m.module->ImageListPneus.count, 2);
}

TEST(DataModule, TranslationFileBesideTheProgram)
{
    // Both sections define GridNoData with different texts, so the text read back later tells
    // which language is in use.
    const QByteArray twoLanguages =
        "[Language0]\nName=Portuguese\nGridNoData=<Sem dados>\n[Language1]\nName=Spanish\nGridNoData=<Sin datos>\n";
    struct Case {
        const char* label;
        int kind; // 0 none, 1 file, 2 folder in the file's place
        QByteArray content;
        bool active;
        // Whether a message is expected at the application's error handler. The failure must
        // arrive there and not leave the constructor, which would end the test.
        bool error;
    } cases[] = {
        {"no file", 0, {}, false, false},
        {"two languages: the second is used", 1, twoLanguages, true, false},
        {"unreadable", 2, {}, false, true},
        {"one language only", 1, "[Language0]\nName=Portuguese\n", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Installed before the module is built, because the translation file is loaded during
        // construction and its errors would otherwise be missed.
        ScopedErrorCatcher errors;
        QTemporaryDir programDir;
        const QString path = QDir(programDir.path()).filePath(QStringLiteral("traducaodevexpress.ini"));
        if (c.kind == 1) {
            // The file object lives only in this block: its destructor flushes and closes it, so
            // the content is on disk before the module looks for it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        } else if (c.kind == 2) {
            // A folder with the file's name exists but cannot be opened for reading, which gives
            // the unreadable case without changing permissions.
            QDir().mkpath(path);
        }
        // The module is created whatever the file holds.
        TDataModule_Library module(TDataModule_Library::Options{programDir.path()});
        EXPECT_EQ(module.cxLocalizer->isActive(), c.active);
        EXPECT_EQ(errors.messages.size(), c.error ? 1 : 0) << errors.messages.join(QLatin1Char('|')).toStdString();
        if (c.active) {
            EXPECT_EQ(velka::ui::localizedText(QStringLiteral("GridNoData"), QStringLiteral("<No data>")),
                      QStringLiteral("<Sin datos>"));
        }
    }
}

// What the session had done at the moment each after-connect statement started.
struct TraceEntry {
    QString statement;
    bool roleEnabled;
    bool nlsSet;
    bool companySet;
};

// Shared by all modules a test creates: the after-connect wrapper refreshes the two pointers on
// each connection, but entries is never cleared and keeps growing over the rounds of a loop.
struct Tracer {
    sqlite3* db = nullptr;
    velka::erp::ErpSession* session = nullptr;
    std::vector<TraceEntry> entries;
    // It is compared whole with the lower-case routine names in traceStatement, so it must be
    // exactly "set_nls_parameters" or "set_empresa" to have an effect.
    QString interruptOn; // interrupts the statement whose text holds this
};

// SQLite calls this as a statement starts, with the SQL text in x, so the flags stored show the
// session before that statement has done its work. Other statements, the one enabling the role
// included, leave no entry.
int traceStatement(unsigned, void* context, void*, void* x)
{
    auto* tracer = static_cast<Tracer*>(context);
    const QString sql = QString::fromUtf8(static_cast<const char*>(x)).toLower();
    for (const char* routine : {"set_nls_parameters", "set_empresa"}) {
        if (sql.contains(QLatin1String(routine))) {
            tracer->entries.push_back({QString::fromLatin1(routine), tracer->session->roleEnabled(),
                                       tracer->session->nlsParametersSet(),
                                       !tracer->session->currentCompany().isNull()});
            // The statement already counts as running when the trace callback fires, so the
            // interrupt makes this very statement fail. The entry is pushed first and therefore
            // stays visible to the test.
            if (!tracer->interruptOn.isEmpty() && tracer->interruptOn == QLatin1String(routine))
                sqlite3_interrupt(tracer->db);
        }
    }
    return 0;
}

// A fresh database whose settings file the module uses for a connection of its own.
class OwnConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.exec(QStringLiteral("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um'), (12, 'Doze')"));
        settingsPath = QDir(programDir.path()).filePath(QStringLiteral("velka.ini"));
        // The tests change a copy, so the fixture's own settings file keeps its role password.
        QFile::copy(velka::erp::settingsFilePath(fixture.path()), settingsPath);
        QSettings ini(settingsPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("connection/server"), fixture.path());
        settingsScope = std::make_unique<ScopedSettingsFile>(settingsPath);
    }

    void setRolePassword(const QString& password)
    {
        // QSettings writes its changes when it is destroyed at the end of this method. Call it
        // before createModule, so the new module finds the password in the file.
        QSettings ini(settingsPath, QSettings::IniFormat);
        ini.setValue(QStringLiteral("connection/role_password"), password);
    }

    // Creates the module and wraps its after-connect handler with the tracer.
    void createModule()
    {
        module = std::make_unique<TDataModule_Library>(TDataModule_Library::Options{programDir.path()});
        module->Database1->AfterConnect = [this](velka::db::TDatabase& sender) {
            // Counted before the real handler runs, so a handler that throws still counts as one
            // run.
            ++afterConnectRuns;
            const auto connection = sender.connection();
            tracer.db = connection->sqliteHandle();
            // Both pointers must be set before the trace is installed, since traceStatement reads
            // the session without a null check. The trace in turn must be in place before the real
            // handler is called, or its statements would go unseen.
            tracer.session = dynamic_cast<velka::erp::ErpSession*>(connection->embeddedSession());
            sqlite3_trace_v2(tracer.db, SQLITE_TRACE_STMT, traceStatement, &tracer);
            module->Database1AfterConnect(sender);
        };
    }

    // Valid only after the module has opened its own connection; until then the tracer's pointer
    // is null.
    velka::erp::ErpSession& session() { return *tracer.session; }

    // Members are destroyed in reverse order, so the module is freed before the settings variable
    // is restored and before this database goes.
    velka::erp::TestDatabase fixture;
    QTemporaryDir programDir;
    QString settingsPath;
    std::unique_ptr<ScopedSettingsFile> settingsScope;
    std::unique_ptr<TDataModule_Library> module;
    Tracer tracer;
    int afterConnectRuns = 0;
};

TEST_F(OwnConnection, FirstQueryConnectsAndRunsRoleLanguageCompanyInOrder)
{
    createModule();
    EXPECT_EQ(velka::BuscaEmpresaAtual().toInt(), 1);
    EXPECT_EQ(afterConnectRuns, 1);
    EXPECT_TRUE(module->Database1->ownsConnection());
    // Two entries for three steps: the role is not traced by name but shows in roleEnabled, which
    // is already true when the language statement starts.
    ASSERT_EQ(tracer.entries.size(), 2u);
    EXPECT_EQ(tracer.entries[0].statement, QStringLiteral("set_nls_parameters"));
    EXPECT_TRUE(tracer.entries[0].roleEnabled);
    EXPECT_FALSE(tracer.entries[0].companySet);
    EXPECT_EQ(tracer.entries[1].statement, QStringLiteral("set_empresa"));
    EXPECT_TRUE(tracer.entries[1].nlsSet);

    // Later queries use the connection without repeating the steps.
    EXPECT_EQ(velka::BuscaNomeEmpresa(12), QStringLiteral("DOZE"));
    EXPECT_EQ(afterConnectRuns, 1);
}

TEST_F(OwnConnection, DefaultCompanyParameterChoosesTheCompany)
{
    const struct {
        const char* line;
        // Only 12 is a usable number here; a word, an empty value and a missing line all lead to
        // company 1.
        int company;
    } cases[] = {{"DEFAULT COMPANY=12", 12}, {"DEFAULT COMPANY=doze", 1}, {"DEFAULT COMPANY=", 1}, {nullptr, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "missing");
        // Assigning over the old module would build the new one first, leaving two databases named
        // Data_Base alive at once.
        module.reset();
        createModule();
        QStringList params = module->Database1->Params();
        params.removeIf([](const QString& line) { return line.startsWith(QLatin1String("DEFAULT COMPANY=")); });
        if (c.line)
            params << QString::fromLatin1(c.line);
        // The edited copy has to be set before the first query, because that query connects and
        // the company is chosen then.
        module->Database1->setParams(params);
        EXPECT_EQ(velka::BuscaEmpresaAtual().toInt(), c.company);
    }
}

TEST_F(OwnConnection, WrongRolePasswordStopsTheRestAndKeepsTheConnection)
{
    // Letters and digits only, unlike the passwords of the next test, so the refusal comes as a
    // database error.
    setRolePassword(QStringLiteral("WRONGPASSWORD123"));
    createModule();
    EXPECT_THROW(velka::BuscaEmpresaAtual(), velka::db::EDatabaseError);
    EXPECT_EQ(afterConnectRuns, 1);
    EXPECT_TRUE(tracer.entries.empty());
    EXPECT_TRUE(module->Database1->Connected());
    EXPECT_FALSE(session().roleEnabled());
    EXPECT_FALSE(session().nlsParametersSet());
    EXPECT_TRUE(session().currentCompany().isNull());
}

TEST_F(OwnConnection, RolePasswordThatIsNotPlainNeverReachesTheDatabase)
{
    for (const char* password : {"", "ABC IDENTIFIED", "X'; DROP", "SENHA;"}) {
        SCOPED_TRACE(password);
        module.reset();
        setRolePassword(QString::fromLatin1(password));
        createModule();
        EXPECT_THROW(velka::BuscaEmpresaAtual(), velka::Exception);
        // The tracer is not cleared between rounds, so this holds for all passwords tried so far.
        EXPECT_TRUE(tracer.entries.empty());
        EXPECT_FALSE(session().roleEnabled());
    }
}

TEST_F(OwnConnection, FailingLanguageStatementStopsTheCompany)
{
    tracer.interruptOn = QStringLiteral("set_nls_parameters");
    createModule();
    EXPECT_THROW(velka::BuscaEmpresaAtual(), velka::db::EDatabaseError);
    EXPECT_TRUE(session().roleEnabled());
    EXPECT_TRUE(session().currentCompany().isNull());
    // The interrupted language statement left its entry; a second one would mean that the company
    // statement had started after the failure.
    ASSERT_EQ(tracer.entries.size(), 1u);
}

TEST_F(OwnConnection, BorrowedHandleRunsNoSessionStatements)
{
    createModule();
    const auto handle = fixture.openHandle();
    // Set before the first query, so the query finds a connection ready and the module never opens
    // one. The wrapper then does not run, and session() cannot be used in this test.
    module->Database1->setHandle(handle);
    EXPECT_EQ(velka::BuscaEmpresaAtual().toInt(), 0); // the host set no company
    EXPECT_EQ(afterConnectRuns, 0);

    module->SetEmpresa(12);
    EXPECT_EQ(velka::BuscaEmpresaAtual().toInt(), 12);

    // Freeing the module lets go of the borrowed connection without closing it.
    module.reset();
    EXPECT_TRUE(velka::db::Engine::instance().isOpen(handle));
}

} // namespace
