/*
 * Supplies the lookup tests with a filled database, a way to act inside a modal dialog and helpers
 * that read grids and queries. Loading this program registers a gtest environment, which fills the
 * tables and opens the shared connection before the first test and releases both after the last. A
 * test builds a WhenShown, then runs the dialog: one timer waits for it to become visible and runs
 * the test's action, a second rejects it if it stays open. The query helpers put the cursor back
 * where they found it.
 */
#include "LookupTesting.h"

#include "erp/ErpDriver.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace lookuptest {

namespace {
// The connection is opened from the fixture, so the fixture has to outlive it.
std::unique_ptr<velka::erp::TestDatabase> g_fixture;
std::unique_ptr<velka::db::TDatabase> g_database;
} // namespace

void ErpFixture::setUp()
{
    // A second call keeps the existing database, so the rows are not inserted twice.
    if (g_fixture)
        return;
    velka::erp::registerErpDriver();
    g_fixture = std::make_unique<velka::erp::TestDatabase>();
    g_fixture->exec(QStringLiteral(
        "INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, CGC, ATIVO) VALUES "
        "(1, 'ALFA MATERIAIS LTDA', 'ALFA', '11.111.111/0001-11', 1),"
        "(2, 'Beta Distribuidora', 'BETA', '22.222.222/0001-22', 1),"
        "(3, 'BETA SERVICOS', 'Beta Serv', NULL, 0),"
        "(4, 'D''Ávila Peças', 'DAVILA', '44.444.444/0001-44', 1),"
        "(5, 'Gama Ferragens', NULL, '55.555.555/0001-55', 1),"
        "(6, NULL, 'SEM NOME', NULL, 0)"));
    g_fixture->exec(QStringLiteral(
        "INSERT INTO VELKA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES "
        "(10, 'Adiantamento a Fornecedores', 1, 1),"
        "(11, 'Adiantamento de Viagem', 1, 1),"
        "(12, 'Aluguel', 1, 1),"
        "(13, 'Conta Inativa', 0, 1),"
        "(14, 'Outro Tipo', 1, 2)"));
    g_database = g_fixture->openDatabase(QStringLiteral("Data_Base"));
}

void ErpFixture::tearDown()
{
    // Close the connection first, while the test database it came from still exists.
    g_database.reset();
    g_fixture.reset();
}

namespace {
// One database for the whole program, gone before the application object is.
class ErpEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ErpFixture::setUp(); }
    void TearDown() override { ErpFixture::tearDown(); }
};
// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ErpEnvironment);
} // namespace

WhenShown::WhenShown(QDialog& dialog, std::function<void()> action, int timeoutMs)
    : m_dialog(dialog)
    , m_action(std::move(action))
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(timeoutMs);
    QObject::connect(&m_watchdog, &QTimer::timeout, &m_dialog, [this] {
        if (m_dialog.isVisible()) {
            ADD_FAILURE() << "the dialog was still open; closed by the test";
            m_dialog.reject();
        }
    });
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, &m_dialog, [this] {
        if (!m_dialog.isVisible())
            return;
        // Stop polling before the action runs, or the next tick would run it again on the dialog
        // that is still visible.
        m_poll.stop();
        m_ran = true;
        m_action();
        // The time limit starts when the action returns, so a slow action does not use it up. If
        // the action closed the dialog, the timeout finds it hidden and does nothing.
        m_watchdog.start();
    });
    m_poll.start();
}

WhenShown::~WhenShown()
{
    m_poll.stop();
    m_watchdog.stop();
}

ErrorSink::ErrorSink()
{
    velka::Application::instance().setErrorHandler(
        [this](QObject*, const std::exception& e) { messages << velka::exceptionMessage(e); });
}

ErrorSink::~ErrorSink()
{
    velka::Application::instance().resetErrorHandler();
}

QStringList columnTexts(velka::db::TQuery& query, const QString& fieldName)
{
    QStringList texts;
    // The loop below ends at Eof, so the record number is kept to bring the cursor back.
    const int remembered = query.RecNo();
    for (query.First(); !query.Eof(); query.Next())
        texts << query.FieldByName(fieldName).AsString();
    query.setRecNo(remembered);
    return texts;
}

void selectRow(QTableView& grid, int row)
{
    QAbstractItemModel* model = grid.model();
    while (model->rowCount() <= row && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_LT(row, model->rowCount());
    grid.selectRow(row);
    ASSERT_EQ(grid.currentIndex().row(), row);
}

QStringList shownTitles(const QTableView& grid)
{
    QStringList titles;
    const QAbstractItemModel* model = grid.model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            titles << model->headerData(c, Qt::Horizontal).toString();
    return titles;
}

} // namespace lookuptest
