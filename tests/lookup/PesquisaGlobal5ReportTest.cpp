// The multi-select lookup: its statement, the state filter and its colours,
// marks kept in the query's cache, what Open returns, and the parameter reset.
#include "LookupTesting.h"

#include "lookup/C_PesquisaGlobal5Report.h"
#include "lookup/MarkGridModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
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

// Selects a column named ATIVO, which is enough to turn the state filter on.
const QString kStateSql =
    QStringLiteral("SELECT codigo_fornecedor CODIGO, razao_social RAZAO, ativo ATIVO FROM VELKA_MAT.FORNECEDOR");
// SEL is a constant 0 that gives each row a place for its mark; nothing in the table stands behind
// it.
const QString kMultiSql =
    QStringLiteral("SELECT 0 SEL, codigo_fornecedor CODIGO, razao_social RAZAO FROM VELKA_MAT.FORNECEDOR");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");
const QString kChooseAState = QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");

// These statements have no ORDER BY, so codes are compared as sorted text where the row order does
// not matter.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The values Open has to leave in the parameters however it ends, so that one use cannot leak its
// settings into the next.
void expectReset(const TParametrosPesquisa& p)
{
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_EQ(p.ResultField, 1);
    EXPECT_EQ(p.DefaultField, 2);
    EXPECT_EQ(p.DefaultOperator, 3);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.Style, pgWordSearch);
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
}

class PesquisaGlobal5Report : public ::testing::Test {
protected:
    // An empty word makes the search on show match each row whose searched column is not null.
    PesquisaGlobal5Report() { dlg.Word_Search->clear(); }

    // Field 1 is CODIGO in the statements that use this default, and no row has a null code.
    // Searching RAZAO with an empty word would lose supplier 6, whose name is null, because NULL
    // LIKE '%%' is not true.
    std::optional<QStringList> open(const QString& sql, bool multi, std::function<void()> action, int defaultField = 1)
    {
        // Open resets the parameters, so they are filled in again before each call. The flag
        // column's name is not set here: a test that needs it sets it just before calling this.
        dlg.parametrosPesquisa.Sql = sql;
        dlg.parametrosPesquisa.ResultField = 1;
        dlg.parametrosPesquisa.DefaultField = defaultField;
        dlg.parametrosPesquisa.utilizaMultiplasSelecao = multi;
        const WhenShown driver(dlg, std::move(action));
        return dlg.Open();
    }

    QStringList codes() { return columnTexts(*dlg.Query, QStringLiteral("CODIGO")); }

    // The grid row showing a supplier code (all rows fetched first).
    int rowOf(const QString& code)
    {
        // The model fetches rows in portions, so a row not yet fetched would look as if it were
        // missing.
        QAbstractItemModel* model = dlg.cxGrid1->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        // The code's position depends on the statement: 0 in kStateSql, 1 in kMultiSql, where SEL
        // comes first.
        const int codeColumn = dlg.Query->FieldByName("CODIGO").Index();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, codeColumn).data().toString() == code)
                return r;
        // The failure is recorded but does not stop the test; the caller goes on with row -1, for
        // which the model gives an invalid index.
        ADD_FAILURE() << "no row for " << code.toStdString();
        return -1;
    }

    void tick(const QString& code, bool marked = true)
    {
        // Goes through the model's check state, as a click on the box does. Column 0 is the mark
        // column only for statements that begin with SEL.
        MarkGridModel* model = dlg.gridModel();
        EXPECT_TRUE(model->setData(model->index(rowOf(code), 0), marked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }

    bool ticked(const QString& code)
    {
        MarkGridModel* model = dlg.gridModel();
        return model->index(rowOf(code), 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    // Supplier codes drawn in red.
    QStringList redRows()
    {
        // Reads the text colour of column 1 for each row, and also fails if a row is neither red
        // nor black, so an unset colour is not taken for black.
        QStringList red;
        for (const QString& code : codes()) {
            const QColor text = dlg.gridModel()->index(rowOf(code), 1).data(Qt::ForegroundRole).value<QColor>();
            EXPECT_TRUE(text == QColor(Qt::red) || text == QColor(Qt::black)) << text.name().toStdString();
            if (text == QColor(Qt::red))
                red << code;
        }
        return red;
    }

    // Built before the dialog and destroyed after it, so errors from the dialog's whole life are
    // collected.
    ErrorSink errors;
    TF_PesquisaGlobal5Report dlg;
};

} // namespace

TEST_F(PesquisaGlobal5Report, StateFilterAndItsColours)
{
    // Takes the place of the real message boxes, which would otherwise wait for a user, and
    // records what they said.
    velka::ui::ScopedMessageResponder boxes;
    const auto result = open(kStateSql, false, [&] {
        // the search on show: every row of the chosen column, active ones only
        EXPECT_EQ(dlg.Query->SQL(), (QStringList{"SELECT T.*  FROM (", kStateSql, ") T ", kWhere,
                                                 "WHERE " + lookuptest::folded("\"CODIGO\"") + " LIKE '%%' ", kOrder, " AND ATIVO = 1"}));
        EXPECT_FALSE(dlg.pnlAtivo->isHidden());
        // ATIVO is in the statement for the filter and the colours, but is neither a visible
        // column nor offered for searching.
        EXPECT_EQ(shownTitles(*dlg.cxGrid1), (QStringList{"CODIGO", "RAZAO"}));
        EXPECT_EQ(dlg.ComboBox1->count(), 2);
        EXPECT_EQ(dlg.ComboBox2->currentText(), "Contendo");

        struct Step {
            QCheckBox* TF_PesquisaGlobal5Report::*box;
            QString stateLine;
            QStringList codes;
            QStringList red;
        };
        // The steps build on each other, starting with only Ativos checked. Checking Inativos
        // gives both and an empty state line, so six rows. Unchecking Ativos leaves the inactive
        // rows 3 and 6. The last step goes back to active rows only, by way of no box checked.
        const Step steps[] = {
            {&TF_PesquisaGlobal5Report::chkInativos, "", {"1", "2", "3", "4", "5", "6"}, {"3", "6"}},
            {&TF_PesquisaGlobal5Report::chkAtivos, " AND ATIVO = 0", {"3", "6"}, {"3", "6"}},
            {&TF_PesquisaGlobal5Report::chkInativos, " AND ATIVO = 1", {"1", "2", "4", "5"}, {}},
        };
        EXPECT_EQ(sorted(codes()), (QStringList{"1", "2", "4", "5"}));
        EXPECT_TRUE(redRows().isEmpty());
        for (const Step& s : steps) {
            // The first and last steps name the same box; only the last has a state line, which
            // tells them apart.
            if (s.box == &TF_PesquisaGlobal5Report::chkInativos && !s.stateLine.isEmpty()) {
                // the last step: both boxes off asks for a state and runs nothing
                dlg.chkInativos->click();
                EXPECT_EQ(boxes.lastText(), kChooseAState);
                EXPECT_EQ(boxes.shown().back().icon, velka::ui::MsgIcon::Information);
                // The statement is still that of the previous step, so the refused choice did not
                // touch the query.
                EXPECT_EQ(dlg.Query->SQL().last(), " AND ATIVO = 0");
                dlg.chkAtivos->click();
            } else {
                (dlg.*(s.box))->click();
            }
            EXPECT_EQ(dlg.Query->SQL().last(), s.stateLine);
            EXPECT_EQ(sorted(codes()), s.codes);
            EXPECT_EQ(sorted(redRows()), s.red);
        }
        // Only the moment with both boxes off asked for a state; the other clicks were silent.
        EXPECT_EQ(boxes.shown().size(), 1u);
        dlg.B_Cancela->click();
    });
    EXPECT_FALSE(result.has_value());
    expectReset(dlg.parametrosPesquisa);
    // a selected row: white on dark blue
    EXPECT_EQ(dlg.cxGrid1->palette().color(QPalette::Active, QPalette::Highlight), QColor(10, 36, 106));
    EXPECT_EQ(dlg.cxGrid1->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5Report, EveryShowStartsFromActiveRows)
{
    velka::ui::ScopedMessageResponder boxes;
    open(kStateSql, false, [&] {
        // From Ativos alone, this checks both; the next click then takes Ativos away.
        dlg.chkInativos->click();
        dlg.chkAtivos->click(); // only Inativos left checked
        EXPECT_EQ(dlg.Query->SQL().last(), " AND ATIVO = 0");
        dlg.B_Cancela->click();
    });
    // Same dialog object, so the boxes still stand as the first use left them until showing sets
    // them again.
    open(kStateSql, false, [&] {
        EXPECT_TRUE(dlg.chkAtivos->isChecked());
        EXPECT_FALSE(dlg.chkInativos->isChecked());
        EXPECT_EQ(dlg.Query->SQL().last(), " AND ATIVO = 1");
        dlg.B_Cancela->click();
    });
    // the boxes were set again without a moment where neither was checked
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PesquisaGlobal5Report, TheStateFilterFollowsTheFlagColumn)
{
    // Not named: any mention of "ativo" in the statement turns it on as ATIVO.
    open("SELECT codigo_fornecedor CODIGO, razao_social RAZAO, ativo FROM VELKA_MAT.FORNECEDOR", false, [&] {
        EXPECT_FALSE(dlg.pnlAtivo->isHidden());
        EXPECT_EQ(dlg.Query->SQL().last(), " AND ATIVO = 1");
        EXPECT_EQ(dlg.ComboBox1->findText("ativo"), -1);
        EXPECT_EQ(sorted(codes()), (QStringList{"1", "2", "4", "5"}));
        dlg.B_Cancela->click();
    });

    // Named by the caller.
    dlg.parametrosPesquisa.nomeCampoAtivo = "FLAG";
    // The flag name was set just above, outside the helper, and survives until this Open resets
    // it. FLAG = 1 keeps accounts 10 to 13 and drops 14, whose type is 2; 13 stays although it is
    // inactive, since ATIVO plays no part here.
    open("SELECT codigo_empenho CODIGO, descricao DESCRICAO, tipo_empenho_financeiro FLAG FROM VELKA_GER.EMPENHO",
         false, [&] {
             EXPECT_EQ(dlg.Query->SQL().last(), " AND FLAG = 1");
             EXPECT_EQ(shownTitles(*dlg.cxGrid1), (QStringList{"CODIGO", "DESCRICAO"}));
             EXPECT_EQ(sorted(codes()), (QStringList{"10", "11", "12", "13"}));
             dlg.B_Cancela->click();
         });

    // None: no filter, no state line, every row in black.
    open("SELECT codigo_fornecedor CODIGO, razao_social RAZAO, cgc CGC FROM VELKA_MAT.FORNECEDOR", false, [&] {
        EXPECT_TRUE(dlg.pnlAtivo->isHidden());
        EXPECT_EQ(dlg.Query->SQL().last(), kOrder);
        EXPECT_EQ(codes().size(), 6);
        // Suppliers 3 and 6 are inactive in the table, but the statement does not select the flag,
        // so there is nothing to colour them by.
        EXPECT_TRUE(redRows().isEmpty());
        dlg.B_Cancela->click();
    });
}

TEST_F(PesquisaGlobal5Report, MarksDecideWhatOkReturns)
{
    struct Case {
        const char* name;
        std::function<void()> mark;
        QStringList chosen; // in any order; the result keeps the rows' order
    };
    // Each case starts from unmarked rows, because open runs the statement again and SEL comes
    // back as 0. In the second case 1 is ticked and unticked, leaving 2 and 5; inverting after
    // ticking 2 leaves the five others.
    const Case cases[] = {
        {"no mark: an empty list", [] {}, {}},
        {"ticked rows", [&] { tick("2"); tick("5"); tick("1"); tick("1", false); }, {"2", "5"}},
        {"all", [&] { dlg.b_SelecionarTodos->click(); }, {"1", "2", "3", "4", "5", "6"}},
        {"all, then none", [&] { dlg.b_SelecionarTodos->click(); dlg.b_DesmarcarTodos->click(); }, {}},
        {"inverted", [&] { tick("2"); dlg.b_InverterSelecao->click(); }, {"1", "3", "4", "5", "6"}},
        {"a double click marks the current row and confirms",
         [&] {
             tick("2");
             // The signal emitted next does not move the current row, so row 4 is selected first.
             // The earlier tick on 2 must be kept, giving both codes.
             lookuptest::selectRow(*dlg.cxGrid1, rowOf("4"));
             emit dlg.cxGrid1->doubleClicked(dlg.cxGrid1->model()->index(rowOf("4"), 1));
         },
         {"2", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList rowOrder;
        const auto result = open(kMultiSql, true, [&] {
            // The order is read before marking, since the double click case closes the dialog
            // before the action ends.
            rowOrder = codes();
            c.mark();
            // The double click has already confirmed; the other cases still need OK.
            if (dlg.isVisible())
                dlg.B_OK->click();
        });
        // OK gives a list even with nothing marked; only cancelling or failing gives no value.
        ASSERT_TRUE(result.has_value());
        QStringList expected;
        // Walks the rows in the order they were delivered, so the expected list has that order and
        // not the one in which the rows were ticked.
        for (const QString& code : rowOrder)
            if (c.chosen.contains(code))
                expected << code;
        EXPECT_EQ(*result, expected);
        expectReset(dlg.parametrosPesquisa);
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5Report, MultiSelectGridAndMarksLiveInTheCacheOnly)
{
    open(kMultiSql, true, [&] {
        EXPECT_FALSE(dlg.pnlMultiplasSelecao->isHidden());
        // The mark column is shown first and has an empty title instead of "SEL".
        EXPECT_EQ(shownTitles(*dlg.cxGrid1), (QStringList{"", "CODIGO", "RAZAO"}));
        EXPECT_TRUE(dlg.gridModel()->flags(dlg.gridModel()->index(0, 0)) & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(dlg.gridModel()->flags(dlg.gridModel()->index(0, 1)) & Qt::ItemIsUserCheckable);
        // SEL is not offered for searching; the first searchable column is preselected
        EXPECT_EQ(dlg.ComboBox1->count(), 2);
        EXPECT_EQ(dlg.ComboBox1->currentText(), "CODIGO");

        // The mark is written to the query's row and not to the table, which has no such column.
        tick("3");
        EXPECT_TRUE(ticked("3"));
        // the marked row moved the cursor; the row in the query's cache holds the mark
        EXPECT_EQ(dlg.Query->FieldByName("SEL").AsInteger(), 1);
        // a new search reads every mark again as the statement delivers it
        QTest::keyClick(dlg.cxGrid1, Qt::Key_F3);
        // F3 ran the statement again, and its constant 0 replaced the mark.
        EXPECT_FALSE(ticked("3"));
        // three searchable columns or fewer fill the grid; more are fitted to their content
        EXPECT_EQ(dlg.cxGrid1->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        dlg.B_Cancela->click();
    });
    // Four columns with SEL counted, against three in the statement before; the one extra column
    // changes how the widths are set.
    open("SELECT 0 SEL, codigo_fornecedor CODIGO, razao_social RAZAO, cgc CGC FROM VELKA_MAT.FORNECEDOR", true, [&] {
        EXPECT_EQ(dlg.cxGrid1->horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);
        dlg.B_Cancela->click();
    });
}

TEST_F(PesquisaGlobal5Report, OneRowIsTheAnswerWhateverItsMark)
{
    // the search on show finds one row and closes the dialog at once
    bool shown = false;
    // The driver acts only on a visible dialog, so the flag stays false when Open ends without the
    // dialog staying on screen. SEL is 0 for this row, yet its code is returned.
    const auto result = open(kMultiSql + " WHERE codigo_fornecedor = 4", true, [&] { shown = true; });
    EXPECT_FALSE(shown);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringList{"4"});
    EXPECT_FALSE(dlg.isVisible());
    expectReset(dlg.parametrosPesquisa);
}

TEST_F(PesquisaGlobal5Report, TheWordIsALiteralAndKeptForTheNextUse)
{
    dlg.Word_Search->setText("d'ávila");
    // Field 2 is RAZAO. The word is set before Open, so the search on show already uses it, finds
    // supplier 4 alone and answers without any action.
    const auto found = open(kStateSql, false, [] {}, 2);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, QStringList{"4"});

    dlg.Word_Search->setText("x' OR '1'='1");
    const auto none = open(kStateSql, false, [&] {
        EXPECT_EQ(dlg.Query->SQL().value(4), "WHERE " + lookuptest::folded("\"RAZAO\"") + " LIKE '%X'' OR ''1''=''1%' ");
        EXPECT_TRUE(codes().isEmpty());
        dlg.B_Cancela->click();
    }, 2);
    EXPECT_FALSE(none.has_value());

    // a second use shows the previous word selected and searches with it
    open(kStateSql, false, [&] {
        // The old word is selected as a whole, so typing replaces it.
        EXPECT_EQ(dlg.Word_Search->selectedText(), "x' OR '1'='1");
        EXPECT_TRUE(codes().isEmpty());
        // "beta" matches suppliers 2 and 3, but the state filter drops 3 as inactive. With one row
        // left the dialog closes by itself, so this action needs no closing click.
        dlg.Word_Search->setText("beta");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        // only the active one of the two remains: it is the answer
    }, 2);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5Report, CancellingAndFailingReturnNullAndReset)
{
    struct Case {
        const char* name;
        std::function<void(TF_PesquisaGlobal5Report&)> close;
    };
    // The ways a user can leave without choosing; each has to give no value, reset the parameters
    // and close the query.
    const Case cases[] = {
        {"Cancela button", [](TF_PesquisaGlobal5Report& d) { d.B_Cancela->click(); }},
        {"Esc in the grid", [](TF_PesquisaGlobal5Report& d) { QTest::keyClick(d.cxGrid1, Qt::Key_Escape); }},
        {"Esc in the search box", [](TF_PesquisaGlobal5Report& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
        {"closing the window", [](TF_PesquisaGlobal5Report& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = open(kMultiSql, true, [&] { c.close(dlg); });
        EXPECT_FALSE(result.has_value());
        expectReset(dlg.parametrosPesquisa);
        EXPECT_FALSE(dlg.Query->Active());
    }

    // Failures while preparing: nothing shown, no list, parameters reset.
    velka::ui::ScopedMessageResponder boxes;
    // Eleven columns are more than the lookup accepts. The statement itself is valid, unlike the
    // other one, which names an unknown column.
    const QString tooWide = QStringLiteral(
        "SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J, 11 K FROM DUAL");
    for (const QString& sql : {QStringLiteral("SELECT nao_existe FROM VELKA_MAT.FORNECEDOR"), tooWide}) {
        // Should the dialog appear after all, the action notes it and cancels, so the test fails
        // at once instead of waiting for the time limit.
        bool shown = false;
        const auto result = open(sql, false, [&] { shown = true; dlg.B_Cancela->click(); });
        EXPECT_FALSE(result.has_value()) << sql.toStdString();
        EXPECT_FALSE(shown) << sql.toStdString();
        expectReset(dlg.parametrosPesquisa);
    }
    // a search on show that the database rejects (no column chosen) ends the same way
    const auto rejected = open(kMultiSql, true, [&] { dlg.B_Cancela->click(); }, 9);
    // Field 9 lies beyond the three columns of kMultiSql, so no column is chosen. The failure
    // comes during the search on show, later than the two above, and still has to close the
    // dialog.
    EXPECT_FALSE(rejected.has_value());
    EXPECT_FALSE(dlg.isVisible());
    expectReset(dlg.parametrosPesquisa);
    // Neither a message box nor the application's error handler hears of these failures; the
    // caller learns of them only from the missing value.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
    // A failure must not leave a wait cursor behind: a null override cursor means each one that
    // was set has been restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
