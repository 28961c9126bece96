// Names in dictionary order wherever a user meets them: the report window's
// synthetic report in alphabetical order, the supplier lookup sorted by its
// name column, the account lookup as it opens, velka-report --order alphabetical
// and velka-sql all give one table of Portuguese names in the same order, on the
// session a host opens at login (as the host program and velka-report do), on
// either engine.
#include "datamodule/U_Datamodule_Library.h"
#include "erp/ClientSession.h"
#include "erp/ErpDriver.h"
#include "forms/CreateForm.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "plugin/SharedObjects.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"
#include "tests/reports/ReportTesting.h"
#include "tests/support/ProgramRun.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using velka::testing::ProgramRun;

// Accents, case, spaces, hyphens, parentheses and an ampersand, in the order a
// Portuguese dictionary gives them: accents and case count only between names
// otherwise equal, a space and punctuation come before any letter (a space
// first), a shorter name before the longer one it begins.
const QStringList kSuppliersInOrder{
    QStringLiteral("Alvaro Parafusos ME"),
    QStringLiteral("Álvaro Peças Ltda"),
    QStringLiteral("avelar Consultoria"),
    QStringLiteral("Ávila Comércio de Tintas S.A."),
    QStringLiteral("BENTO FILHO"),
    QStringLiteral("Bento Filho - Filial Sul"),
    QStringLiteral("Bento Filho (cadastro antigo)"),
    QStringLiteral("Bento Filho Ltda"),
    QStringLiteral("Bento-Filho Peças"),
    QStringLiteral("Élan Serviços Elétricos Ltda"),
    QStringLiteral("Transportes Araújo do Vale"),
    QStringLiteral("Transportes Araújo Gaúcha"),
    QStringLiteral("Zeta & Cia"),
};

const QStringList kAccountsInOrder{
    QStringLiteral("AÇO CARBONO"), QStringLiteral("ADIANTAMENTOS"), QStringLiteral("AUDITORIA"),
    QStringLiteral("CÂMBIO"),      QStringLiteral("CONSULTORIA"),
};

// The fixture's rows: every supplier with one advance in company 1, March 2024,
// written in an order that is neither the dictionary's nor the bytes'.
advancetest::AdvanceRows orderRows()
{
    advancetest::AdvanceRows rows;
    rows.company(1, QStringLiteral("EMPRESA UM"));
    const QList<int> accountOrder{3, 1, 4, 0, 2};
    for (const int i : accountOrder)
        rows.account(100 + i, kAccountsInOrder.at(i));
    const QList<int> supplierOrder{11, 3, 7, 0, 12, 5, 9, 1, 8, 4, 10, 2, 6};
    int title = 1;
    for (const int i : supplierOrder) {
        rows.supplier({.code = 10 + i, .name = kSuppliersInOrder.at(i)});
        rows.advance({.title = title++, .supplier = 10 + i, .issued = {2024, 3, 5}, .value = 100, .account = 101});
    }
    return rows;
}

// A name as the synthetic report prints it: "code - name".
QString nameOfLine(const QStringList& line)
{
    static const QRegularExpression supplier(QStringLiteral("^\\d+ - (.+)$"));
    for (const QString& text : line)
        if (const auto m = supplier.match(text); m.hasMatch())
            return m.captured(1);
    return {};
}

class DictionaryOrder : public advancetest::AdvanceSuite {
public:
    static void SetUpTestSuite()
    {
        velka::erp::registerErpDriver();
        setUpSuite(orderRows());
        fixture().connectionParams(); // on the server engine: the rows are there from now on
        velka::createLibraryObjects();
        // The session as a host opens it at login.
        s_session = new velka::erp::ClientSession(fixture().path(), QString()); // freed in TearDownTestSuite
        s_session->setCompany(1);
        velka::DataModule_Library->Database1->setHandle(s_session->handle());
    }
    static void TearDownTestSuite()
    {
        velka::releaseLibraryObjects();
        delete s_session;
        s_session = nullptr;
        AdvanceSuite::TearDownTestSuite();
    }

protected:
    // The first column of a lookup's rows when it is shown by `open` and, before
    // that is read, sorted by `sort` (nothing when null).
    static QStringList lookupColumn(QToolButton* open, const std::function<void(velka::lookup::TF_PesquisaGlobal5&)>& sort)
    {
        QStringList names;
        const reportstest::WhenReady driver(
            [] { return qobject_cast<velka::lookup::TF_PesquisaGlobal5*>(QApplication::activeModalWidget()) != nullptr; },
            [&] {
                auto* lookup = qobject_cast<velka::lookup::TF_PesquisaGlobal5*>(QApplication::activeModalWidget());
                if (sort)
                    sort(*lookup);
                for (lookup->Query->First(); !lookup->Query->Eof(); lookup->Query->Next())
                    names << lookup->Query->Fields(0).AsString();
                lookup->reject();
            });
        open->click();
        EXPECT_TRUE(driver.ran());
        return names;
    }

    static velka::erp::ClientSession* s_session;
    velka::ui::ScopedMessageResponder messages{velka::ui::MsgResult::Ok};
    QTemporaryDir m_out;
};

velka::erp::ClientSession* DictionaryOrder::s_session = nullptr;

TEST_F(DictionaryOrder, EveryPlaceAUserSeesNamesSortsThemAlike)
{
    const QString db = fixture().path();

    // velka-sql.
    const ProgramRun sql = velka::testing::runProgram(
        QStringLiteral(VELKA_SQL_PROGRAM),
        {"--db", db, "--csv", "-e", "select razao_social from velka_mat.fornecedor order by razao_social"},
        velka::testing::environmentWithoutDisplay());
    ASSERT_EQ(sql.exitCode, 0) << sql.err.toStdString();
    QStringList fromSql = sql.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    EXPECT_EQ(fromSql, kSuppliersInOrder);

    // velka-report.
    const QString json = m_out.filePath(QStringLiteral("s.json"));
    const ProgramRun report = velka::testing::runProgram(
        QStringLiteral(VELKA_REPORT_PROGRAM),
        {"--db", db, "--company", "1", "--from", "01/03/2024", "--to", "31/03/2024", "--base-date", "30/04/2024",
         "--pending", "--compensated", "--form", "synthetic", "--order", "alphabetical", "--json", json},
        velka::testing::environmentWithoutDisplay());
    ASSERT_EQ(report.exitCode, 0) << report.err.toStdString();
    QFile file(json);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList fromReport;
    for (const auto row : QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("rows")).toArray())
        fromReport << row.toObject().value(QStringLiteral("RAZAO_SOCIAL")).toString();
    EXPECT_EQ(fromReport, kSuppliersInOrder);

    // The window: its synthetic report in alphabetical order, and its lookups.
    auto* window = velka::forms::createForm<velka::reports::TF_RelAcompanhamentoAdiantFornec>();
    window->show();
    window->cxDateEdit1->setDate(QDate(2024, 3, 1));
    window->cxDateEdit2->setDate(QDate(2024, 3, 31));
    window->cxDateEdit3->setDate(QDate(2024, 4, 30));
    window->cxRadioButton2->setChecked(true);
    window->rbOrdenacaoAlfabetica->setChecked(true);
    QStringList fromWindow;
    for (const QStringList& line : reportstest::allLines(reportstest::previewPages(*window)))
        if (const QString name = nameOfLine(line); !name.isEmpty())
            fromWindow << name;
    EXPECT_EQ(fromWindow, kSuppliersInOrder);

    // The supplier lookup sorted by its name column (a click on its title); its
    // "< Todos >" row comes first, as "<" sorts before letters.
    QStringList fromLookup = lookupColumn(window->SpeedButton2, [](velka::lookup::TF_PesquisaGlobal5& lookup) {
        lookup.DBGrid1TitleClick(0);
    });
    EXPECT_EQ(fromLookup, QStringList{QStringLiteral("< Todos >")} + kSuppliersInOrder);
    // The account lookup as it opens: ordered by its description.
    EXPECT_EQ(lookupColumn(window->SpeedButton1, nullptr), kAccountsInOrder);

    velka::Application::instance().free(window);
}

} // namespace
