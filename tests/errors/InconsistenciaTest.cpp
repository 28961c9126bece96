// The accounting inconsistency window: its grid, footer count and header lines.
#include "ErrorsFixture.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/CreateForm.h"
#include "platform/db/Engine.h"
#include "platform/db/QueryTableModel.h"

#include <QHeaderView>
#include <QTableView>

using namespace velka;
using namespace velka::errors;
using namespace velka::errors::testing;

namespace {

struct ErrorSink {
    QStringList messages;
    ErrorSink()
    {
        Application::instance().setErrorHandler(
            [this](QObject*, const std::exception& e) { messages << exceptionMessage(e); });
    }
    ~ErrorSink() { Application::instance().resetErrorHandler(); }
};

struct ClockAt {
    explicit ClockAt(const QDateTime& at) { db::Engine::instance().setClock([at] { return at; }); }
    ~ClockAt() { db::Engine::instance().resetClock(); }
};

} // namespace

class InconsistenciaTest : public ErrorsTest {
protected:
    void addRecorded(int count, const QString& description)
    {
        fixture->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                     "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                     "SELECT 1, '2024-03-05 00:00:00', i, 'NF', 'DOC' || i, '%2' FROM n")
                          .arg(count)
                          .arg(description));
    }
    void setCompany(int company)
    {
        sql(QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(%1); END;").arg(company));
    }
};

TEST_F(InconsistenciaTest, GridShowsTheSixColumnsAndCountsTheRowsInTheFooter)
{
    const QString longText = QString(300, QLatin1Char('x'));
    addRecorded(1234, longText);
    TF_ProcessarContabilizacaoInconsistencia window;
    window.show();
    QTableView* grid = window.cxGrid1DBTableView1;
    const QHeaderView* header = grid->horizontalHeader();
    QStringList headings;
    QList<int> widths;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        headings << grid->model()->headerData(logical, Qt::Horizontal).toString();
        widths << header->sectionSize(logical);
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                     QStringLiteral("Espécie"), QStringLiteral("Documento"), QStringLiteral("Descrição")}));
    EXPECT_EQ(widths.mid(0, 5), (QList<int>{76, 74, 69, 126, 146}));
    EXPECT_EQ(window.footerText(), QStringLiteral("Total:1.234"));

    // The grid's description is cut at 250 characters; the full text stays in DESCRICAO_ERRO.
    db::TQuery& q = *window.Q_Inconsistencia;
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO")).AsString().size(), 250);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_ERRO")).AsString(), longText);

    // Reopening reads the list again and recounts.
    fixture->exec(QStringLiteral("DELETE FROM VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE CHAVE > 2"));
    q.Close();
    q.Open();
    EXPECT_EQ(window.footerText(), QStringLiteral("Total:2"));
}

TEST_F(InconsistenciaTest, CreationFillsTheCompanyAndPeriodLines)
{
    fixture->exec(QStringLiteral("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Velka Comércio Ltda')"));
    const ClockAt clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    struct Case {
        int company;
        QString expected;
    };
    const Case cases[] = {{0, QStringLiteral("<Todas>")}, {1, QStringLiteral("VELKA COMéRCIO LTDA")}};
    for (const Case& c : cases) {
        setCompany(c.company);
        auto* window = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
        EXPECT_EQ(window->sEmpresaContabil, c.expected);
        EXPECT_EQ(window->sPeriodoContabil, QStringLiteral("05/03/2024 a 05/03/2024"));
        Application::instance().free(window);
    }
}

TEST_F(InconsistenciaTest, FailingCreationQueriesGoToTheErrorHandlerAndCreationGoesOn)
{
    ErrorSink sink;
    setCompany(1);
    fixture->exec(QStringLiteral("DROP TABLE VELKA_FIS.EMPRESA"));
    auto* window = forms::createForm<TF_ProcessarContabilizacaoInconsistencia>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(window->sEmpresaContabil.isEmpty());
    EXPECT_TRUE(window->sPeriodoContabil.isEmpty());
    EXPECT_TRUE(window->Q_Inconsistencia->Active());
    Application::instance().free(window);
}
