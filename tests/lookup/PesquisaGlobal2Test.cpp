// The older sibling of the single-row lookup: same statement and search, no
// closing on a single row, no ROWID handling, its own operator order and keys.
#include "LookupTesting.h"

#include "lookup/C_PesquisaGlobal2.h"
#include "platform/db/TQuery.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velka::lookup;
using lookuptest::columnTexts;
using lookuptest::ErrorSink;
using lookuptest::shownTitles;
using lookuptest::WhenShown;

namespace {

const QString kSql = QStringLiteral(
    "SELECT codigo_fornecedor \"RowId\", razao_social \"Razão Social\", codigo_fornecedor \"Código\" "
    "FROM VELKA_MAT.FORNECEDOR");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");

class PesquisaGlobal2 : public ::testing::Test {
protected:
    QVariant open(pgStyle style, std::function<void()> action)
    {
        // The driver has to exist before Open, which blocks in the dialog's modal loop until the
        // action closes it. It is destroyed after Open has returned, which stops its timers.
        const WhenShown driver(dlg, std::move(action));
        return dlg.Open(kSql, 3, 2, 1, style);
    }

    QStringList codes() { return columnTexts(*dlg.Query, QStringLiteral("Código")); }

    // Declared before the dialog, so the error handler is in place while the dialog is built and
    // until it is destroyed.
    ErrorSink errors;
    TF_PesquisaGlobal2 dlg;
};

} // namespace

TEST_F(PesquisaGlobal2, OpenWrapsTheStatementWithoutOrder)
{
    open(pgWordSearch, [&] {
        // Five lines before any search: three that wrap the caller's statement, then the two
        // markers. Later tests skip the wrapping with mid(3).
        EXPECT_EQ(dlg.Query->SQL(), (QStringList{"SELECT * FROM (", kSql, ")", kWhere, kOrder}));
        // every column is listed and shown, ROWID included
        EXPECT_EQ(dlg.ComboBox1->count(), 3);
        EXPECT_EQ(shownTitles(*dlg.DBGrid1), (QStringList{"RowId", "Razão Social", "Código"}));
        EXPECT_EQ(dlg.ComboBox1->currentText(), "Razão Social");
        // this dialog's list starts with "Contendo"
        EXPECT_EQ(dlg.ComboBox2->currentText(), "Contendo");
        EXPECT_FALSE(dlg.B_Pesquisa->isHidden());
        EXPECT_EQ(dlg.focusWidget(), dlg.Word_Search);
        dlg.B_Cancela->click();
    });
}

TEST_F(PesquisaGlobal2, OneMatchingRowKeepsTheDialogOpen)
{
    const QVariant result = open(pgWordSearch, [&] {
        dlg.Word_Search->setText("gama");
        dlg.B_Pesquisa->click();
        // The typed "gama" is put in capitals to match the folded column, so it finds 'Gama
        // Ferragens', supplier 5, and no other row.
        EXPECT_EQ(dlg.Query->SQL().mid(3), (QStringList{kWhere, "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE '%GAMA%' ", kOrder}));
        EXPECT_EQ(codes(), (QStringList{"5"}));
        EXPECT_TRUE(dlg.isVisible());
        // Enter in the grid confirms
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(result, QVariant(qint64(5)));
}

TEST_F(PesquisaGlobal2, TheWordIsALiteralAndTheTitleSortAscends)
{
    open(pgWordSearch, [&] {
        // Row 4 holds "D'Ávila Peças", so both the quote and the accent have to get through the
        // search for it to be found.
        dlg.Word_Search->setText("d'ávila");
        dlg.B_Pesquisa->click();
        EXPECT_EQ(codes(), (QStringList{"4"}));

        // If the quote ended the literal, the OR part would be true for each row; an empty and
        // still active result shows it was searched for as plain text.
        dlg.Word_Search->setText("x' OR '1'='1");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return); // Enter in the search area searches
        EXPECT_TRUE(dlg.Query->Active());
        EXPECT_TRUE(codes().isEmpty());

        dlg.Word_Search->setText("beta");
        dlg.B_Pesquisa->click();
        // Column 1 is the title "Razão Social". 'BETA SERVICOS' (3) comes before 'Beta
        // Distribuidora' (2) because the sort compares the stored text, where a capital E precedes
        // a small e.
        dlg.DBGrid1->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(codes(), (QStringList{"3", "2"}));
        // Clicking the same title again leaves the order ascending; this dialog does not
        // alternate.
        dlg.DBGrid1->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(codes(), (QStringList{"3", "2"}));
        EXPECT_EQ(dlg.Query->SQL().mid(3), (QStringList{kWhere, "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE '%BETA%' ", kOrder,
                                                         "ORDER BY \"Razão Social\""}));
        dlg.B_Cancela->click();
    });
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal2, BrowseOnlyHasNoSearchAndF3DoesNothing)
{
    // no order: the second row is whichever the database delivers second
    QString second;
    const QVariant result = open(pgSingle, [&] {
        // Reading the codes restores the cursor, so this does not disturb the row selected below.
        second = codes().value(1);
        EXPECT_TRUE(dlg.Panel1->isHidden());
        EXPECT_TRUE(dlg.B_Pesquisa->isHidden());
        EXPECT_FALSE(dlg.Pesquisar1->isEnabled());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        // Still the five lines of a fresh statement: F3 added no search line.
        EXPECT_EQ(dlg.Query->SQL().size(), 5);
        // The signal below is emitted by hand and moves nothing itself, so the second row is made
        // current first.
        lookuptest::selectRow(*dlg.DBGrid1, 1);
        emit dlg.DBGrid1->doubleClicked(dlg.DBGrid1->model()->index(1, 1));
    });
    EXPECT_EQ(result.toString(), second);

    // The same dialog is opened again; Escape has to give a null result rather than the value
    // chosen the first time, and leave the query closed.
    const QVariant cancelled = open(pgSingle, [&] { QTest::keyClick(dlg.DBGrid1, Qt::Key_Escape); });
    EXPECT_TRUE(cancelled.isNull());
    EXPECT_FALSE(dlg.Query->Active());
}
