// The texts a user reads in Spanish and English sessions that are not captions
// of a window's design: the lookups' column titles, column list and operators
// (while the search still uses the statement's own names), the error window's
// friendly text, the outline's page nodes and Qt's own print dialog texts.
#include "tests/reports/ReportTesting.h"

#include "datamodule/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/report/DataPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/LanguageDispatcher.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace reportstest;

namespace {

QStringList itemTexts(const QComboBox& list, int count)
{
    QStringList texts;
    for (int i = 0; i < std::min(count, list.count()); ++i)
        texts << list.itemText(i);
    return texts;
}

QStringList titles(const QTableView& grid)
{
    QStringList texts;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        texts << grid.model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

class WindowLanguage : public ReportWindowTest {
protected:
    void TearDown() override
    {
        velka::DataModule_Library->siLangDispatcher_Main->setActiveLanguage(1);
        QCoreApplication::sendPostedEvents();
        ReportWindowTest::TearDown();
    }
};

TEST_F(WindowLanguage, LookupsErrorTextOutlineAndPrintDialogSpeakTheSessionsLanguage)
{
    using velka::lookup::TF_PesquisaGlobal5;
    struct Case {
        int language;
        QStringList operators;
        QStringList columns;
        QString friendly;
        QString pageNode;
        QString printPages; // Qt's "Pages" of the print dialog's range
    };
    const Case cases[] = {
        {1, {"Iniciado", "Finalizado", "Contendo"}, {"Razão Social", "Código", "CGC", "Fantasia"},
         "Não foi possível concluir a operação. Use \"Copiar informações técnicas\" e envie o texto ao suporte.",
         "Página 1", "Páginas"},
        {2, {"Empieza por", "Termina en", "Contiene"}, {"Razón social", "Código", "CNPJ", "Nombre comercial"},
         "No fue posible completar la operación. Use \"Copiar información técnica\" y envíe el texto al soporte.",
         "Página 1", "Páginas"},
        {3, {"Starts with", "Ends with", "Contains"}, {"Company name", "Code", "Tax ID", "Trade name"},
         "The operation could not be completed. Use \"Copy technical information\" and send the text to support.",
         "Page 1", "Pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        velka::DataModule_Library->siLangDispatcher_Main->setActiveLanguage(c.language);
        QCoreApplication::sendPostedEvents();

        // The supplier lookup as the window opens it; a search still finds its rows.
        TF_PesquisaGlobal5 lookup;
        QStringList operators, columns, gridTitles, found;
        const WhenReady driver([&lookup] { return lookup.isVisible(); },
                               [&] {
                                   operators = itemTexts(*lookup.ComboBox2, 3);
                                   columns = itemTexts(*lookup.ComboBox1, 4);
                                   gridTitles = titles(*lookup.DBGrid1);
                                   lookup.Word_Search->setText(QStringLiteral("atl"));
                                   QTest::keyClick(lookup.Word_Search, Qt::Key_Return); // one row: taken
                                   if (lookup.isVisible())
                                       lookup.reject();
                               });
        const QVariant code = lookup.Open(velka::reports::TF_RelAcompanhamentoAdiantFornec::supplierLookupSql(), 2, 1, 1,
                                          velka::lookup::pgWordSearch, QString());
        EXPECT_EQ(operators, c.operators);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(gridTitles, c.columns);
        EXPECT_EQ(code.toInt(), 20) << "ATLAS SA";

        // The error window's friendly text of a failure no pattern names.
        velka::errors::TF_Erro error;
        QString memo;
        const WhenReady readMemo([&error] { return error.isVisible(); },
                                 [&] {
                                     memo = error.Memo1->toPlainText();
                                     error.done(QDialog::Accepted);
                                 });
        error.Translate(nullptr, velka::Exception(QStringLiteral("XYZ-0: nothing known")));
        EXPECT_EQ(memo, c.friendly);

        // The outline's page nodes.
        auto report = velka::report::Report::parse(
            QStringLiteral("report o {\n data rows\n detail height=5 { text n 0 0 40 5 field=N }\n}"));
        velka::report::MemoryPipeline rows({QStringLiteral("N")}, {{QStringLiteral("x")}});
        report->setDataPipeline(QStringLiteral("rows"), &rows);
        std::vector<velka::report::OutlineNode> outline;
        report->generateAll(&outline);
        ASSERT_FALSE(outline.empty());
        EXPECT_EQ(outline.front().title, c.pageNode);

        // Qt's print dialog: the page range's "Pages".
        EXPECT_EQ(QCoreApplication::translate("QPrintSettingsOutput", "Pages"), c.printPages);
    }
}

} // namespace
