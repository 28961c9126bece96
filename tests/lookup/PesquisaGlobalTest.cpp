// The lookup over a caller's statement with the WordSearch parameter: the
// parameter filled by mode, the alternating title sort with its own failure
// path, the kept row of the last OK, and the keys.
#include "LookupTesting.h"

#include "lookup/C_PesquisaGlobal.h"
#include "platform/db/TQuery.h"
#include "platform/ui/MessageBoxes.h"

#include <QGuiApplication>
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
using lookuptest::WhenShown;

namespace {

// The column is upper-cased but keeps its accents, so the bound value must be upper case and an
// accent has to be typed. Later tests compare the dialog's statement with this list to show that
// searching does not alter it.
const QStringList kSql = {
    "SELECT razao_social \"Razão Social\", codigo_fornecedor \"Código\", nome_fantasia \"Fantasia\"",
    "FROM VELKA_MAT.FORNECEDOR",
    "WHERE Upper(razao_social) LIKE :WordSearch",
};

// Here the caller sets up the dialog through its fields before Open, which takes no arguments. The
// action runs while the window is shown and has to close it, and Open then returns column
// ResultField of the confirmed row or null. The members keep the order errors, dlg so that the
// sink outlives the dialog.
class PesquisaGlobal : public ::testing::Test {
protected:
    PesquisaGlobal()
    {
        dlg.Query->setSql(kSql);
        dlg.ResultField = 2;
        // Tells the dialog to show its search area and to fill the parameter itself; when it is
        // false the caller's own value is used.
        dlg.WordSearch = true;
    }

    QVariant open(std::function<void()> action)
    {
        const WhenShown driver(dlg, std::move(action));
        return dlg.Open();
    }

    QStringList codes() { return columnTexts(*dlg.Query, QStringLiteral("Código")); }
    // Reads the value bound at this moment, which shows what a search passed on without looking at
    // the statement.
    QString wordSearch() { return dlg.Query->ParamByName("WordSearch").AsString(); }

    ErrorSink errors;
    TF_PesquisaGlobal dlg;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(PesquisaGlobal, FillsWordSearchByModeAndNeverTouchesTheText)
{
    struct Case {
        QRadioButton* TF_PesquisaGlobal::*mode;
        QString word;
        QString bound;
        QStringList codes;
    };
    // The word is trimmed and upper-cased, then the mode adds the wildcards: RadioButton1 on both
    // sides, RadioButton2 after it, RadioButton3 before it. So " beta" with its tab becomes
    // "%BETA%". Quotes are not doubled, since the value is bound as a parameter and never becomes
    // part of the SQL text.
    const Case cases[] = {
        {&TF_PesquisaGlobal::RadioButton1, " beta\t", "%BETA%", {"2", "3"}},
        {&TF_PesquisaGlobal::RadioButton2, "alfa", "ALFA%", {"1"}},
        {&TF_PesquisaGlobal::RadioButton3, "ltda", "%LTDA", {"1"}},
        {&TF_PesquisaGlobal::RadioButton1, "d'ávila", "%D'ÁVILA%", {"4"}},
        {&TF_PesquisaGlobal::RadioButton1, "x' OR '1'='1", "%X' OR '1'='1%", {}},
    };
    const QVariant result = open([&] {
        // the first list: an empty word in "Conteúdo" mode binds "%%"
        EXPECT_TRUE(dlg.Word_Search->text().isEmpty());
        EXPECT_EQ(wordSearch(), "%%");
        EXPECT_EQ(sorted(codes()), (QStringList{"1", "2", "3", "4", "5"}));
        EXPECT_EQ(dlg.focusWidget(), dlg.Word_Search);
        for (const Case& c : cases) {
            (dlg.*(c.mode))->setChecked(true);
            dlg.Word_Search->setText(c.word);
            dlg.B_Pesquisa->click();
            EXPECT_EQ(wordSearch(), c.bound) << c.word.toStdString();
            EXPECT_EQ(sorted(codes()), c.codes) << c.word.toStdString();
            EXPECT_EQ(dlg.Query->SQL(), kSql);
            // one row found: this dialog stays open
            EXPECT_TRUE(dlg.isVisible());
        }
        // One row is found, but this dialog does not take it by itself, so OK is needed to get
        // code 5.
        dlg.RadioButton1->setChecked(true);
        dlg.Word_Search->setText("gama");
        dlg.B_Pesquisa->click();
        dlg.B_OK->click();
    });
    EXPECT_EQ(result, QVariant(qint64(5)));
    EXPECT_FALSE(dlg.Query->Active());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal, TitleClicksAlternateAscendingAndDescending)
{
    open([&] {
        dlg.Word_Search->setText("beta");
        dlg.B_Pesquisa->click();
        QHeaderView* titles = dlg.DBGrid1->horizontalHeader();

        titles->sectionClicked(1); // "Código"
        EXPECT_EQ(codes(), (QStringList{"2", "3"}));
        // The order clause is appended to the caller's statement and followed by a comment that
        // names its direction.
        EXPECT_TRUE(dlg.Query->sqlText().endsWith("order by \"Código\" ASC /* ORDER ASC */"))
            << dlg.Query->sqlText().toStdString();
        // the filter and its parameter value stay
        EXPECT_TRUE(dlg.Query->sqlText().contains(" where Upper(razao_social) LIKE :WordSearch order by"));
        // Sorting replaces the statement text, so the parameter value has to be carried over;
        // without it the reopened query would not show the same rows.
        EXPECT_EQ(wordSearch(), "%BETA%");

        titles->sectionClicked(1);
        EXPECT_EQ(codes(), (QStringList{"3", "2"}));
        EXPECT_TRUE(dlg.Query->sqlText().endsWith("order by \"Código\" DESC /* ORDER DESC */"));

        titles->sectionClicked(1);
        EXPECT_EQ(codes(), (QStringList{"2", "3"}));

        // another title starts ascending
        titles->sectionClicked(0);
        // The click before was ascending on "Código". A plain toggle would now sort descending and
        // give 2, 3; getting 3, 2 shows that a new title starts ascending, with upper case first.
        EXPECT_EQ(codes(), (QStringList{"3", "2"}));
        EXPECT_TRUE(dlg.Query->sqlText().endsWith("order by \"Razão Social\" ASC /* ORDER ASC */"));
        dlg.B_Cancela->click();
    });
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal, ARejectedSortRestoresThePreviousStatement)
{
    // The first "where" of this text sits inside a literal, so the rewritten
    // statement is broken and the database rejects it.
    const QStringList sql = {
        "SELECT razao_social \"Razão Social\", 'somewhere' \"Onde\", codigo_fornecedor \"Código\"",
        "FROM VELKA_MAT.FORNECEDOR WHERE Upper(razao_social) LIKE :WordSearch",
    };
    // Set before Open, replacing the fixture's statement. The extra column makes "Código" section
    // 2.
    dlg.Query->setSql(sql);
    // Stands in for the real message boxes while it is in scope and records them, so it must exist
    // before the dialog opens.
    velka::ui::ScopedMessageResponder boxes;
    open([&] {
        dlg.Word_Search->setText("beta");
        dlg.B_Pesquisa->click();
        dlg.DBGrid1->horizontalHeader()->sectionClicked(2);
        // Checked first because front() below needs at least one recorded box.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.lastText(), "Erro no filtro!");
        EXPECT_EQ(boxes.shown().front().icon, velka::ui::MsgIcon::Error);
        // The caller's lines come back exactly, and the query is open again with the same word
        // bound, so the user keeps the list from before the click.
        EXPECT_EQ(dlg.Query->SQL(), sql);
        EXPECT_TRUE(dlg.Query->Active());
        EXPECT_EQ(wordSearch(), "%BETA%");
        EXPECT_EQ(sorted(codes()), (QStringList{"2", "3"}));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        dlg.B_Cancela->click();
    });
    // handled where it happened: nothing reached the error handler
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal, GetResultsKeepsTheLastConfirmedRow)
{
    const QVariant first = open([&] {
        // "%BETA D%" leaves only "Beta Distribuidora", so OK confirms a known row.
        dlg.Word_Search->setText("beta d");
        dlg.B_Pesquisa->click();
        dlg.B_OK->click();
    });
    EXPECT_EQ(first, QVariant(qint64(2)));

    // Moves to another row and cancels. The values read below are still those of the first
    // opening, because only a confirmed row is kept.
    const QVariant second = open([&] {
        lookuptest::selectRow(*dlg.DBGrid1, 3);
        dlg.B_Cancela->click();
    });
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(dlg.GetResults(1), QVariant("Beta Distribuidora"));
    EXPECT_EQ(dlg.GetResults(2), QVariant(qint64(2)));
    EXPECT_EQ(dlg.GetResults(3), QVariant("BETA"));
    // Positions count from 1 and the statement has three columns, so 0 and 4 lie just outside and
    // give null rather than an error.
    EXPECT_TRUE(dlg.GetResults(0).isNull());
    EXPECT_TRUE(dlg.GetResults(4).isNull());
}

TEST_F(PesquisaGlobal, WithoutWordSearchTheCallersValueStays)
{
    dlg.WordSearch = false;
    // The caller binds the value before Open. F3 must not overwrite it, and "GAMA%" leaves row 5
    // alone in the list.
    dlg.Query->ParamByName("WordSearch").setAsString("GAMA%");
    const QVariant result = open([&] {
        EXPECT_TRUE(dlg.Panel1->isHidden());
        EXPECT_FALSE(dlg.Pesquisar1->isEnabled());
        EXPECT_EQ(codes(), (QStringList{"5"}));
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(wordSearch(), "GAMA%");
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(result, QVariant(qint64(5)));
}

TEST_F(PesquisaGlobal, ARejectedStatementLeavesOpen)
{
    // the statement opens on show; its failure reaches the caller of Open
    dlg.Query->setSql(QStringLiteral("SELECT nao_existe FROM VELKA_MAT.FORNECEDOR WHERE razao_social LIKE :WordSearch"));
    EXPECT_THROW(dlg.Open(), velka::Exception);
    EXPECT_FALSE(dlg.isVisible());
    // so does a statement without the parameter the search area fills
    dlg.Query->setSql(QStringLiteral("SELECT razao_social FROM VELKA_MAT.FORNECEDOR"));
    // WordSearch is still true, so the dialog tries to fill a parameter that this statement does
    // not have.
    EXPECT_THROW(dlg.Open(), velka::Exception);
    EXPECT_FALSE(dlg.isVisible());
    // Both failures went to the caller as exceptions, and none was also reported to the error
    // handler.
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal, Keys)
{
    // F3 in the grid and Enter in the search area search; Enter there also
    // hands the focus to the grid.
    open([&] {
        dlg.Word_Search->setText("alfa");
        // The key is sent to the grid while the new word is in the search box, so F3 works without
        // the focus being there.
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(codes(), (QStringList{"1"}));
        dlg.Word_Search->setText("beta");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(sorted(codes()), (QStringList{"2", "3"}));
        EXPECT_EQ(dlg.focusWidget(), dlg.DBGrid1);
        // Esc closes only from the grid, whose menu holds "Cancela"
        QTest::keyClick(dlg.Word_Search, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    });

    const QVariant clicked = open([&] {
        lookuptest::selectRow(*dlg.DBGrid1, 0);
        emit dlg.DBGrid1->doubleClicked(dlg.DBGrid1->model()->index(0, 0));
    });
    // Checked on its own because two null values would compare equal in the next line.
    EXPECT_FALSE(clicked.isNull());
    EXPECT_EQ(clicked, dlg.GetResults(2));
}
