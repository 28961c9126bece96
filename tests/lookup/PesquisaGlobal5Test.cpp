// The single-row lookup that fills the report's code fields: the statement it
// builds, searching, sorting by a title, the keys, and the ways it closes.
#include "LookupTesting.h"

#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/TQuery.h"

#include <QComboBox>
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
using lookuptest::shownTitles;
using lookuptest::WhenShown;

namespace {

// The lookup wraps this text in an outer SELECT, so the quoted aliases become real column names
// that its WHERE and ORDER BY lines can refer to. The union adds a row with code 0 that stands for
// all suppliers.
const QString kSupplierSql = QStringLiteral(
    "SELECT razao_social \"Razão Social\", codigo_fornecedor \"Código\", cgc \"CGC\", nome_fantasia \"Fantasia\" "
    "FROM VELKA_MAT.Fornecedor  union all Select '< Todos >' \"Razão Social\", 0 \"Código\", null \"CGC\", null "
    "\"Fantasia\" from dual");
// The uneven blanks and the trailing one matter: the first test expects this text back unchanged
// as one line of the wrapped statement.
const QString kAccountSql = QStringLiteral(
    "SELECT descricao \"Descrição\",        codigo_empenho \"Código\"   FROM VELKA_GER.empenho  WHERE ativo = 1    "
    "And tipo_empenho_financeiro = 1 ");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");

// Used where the lookup runs without an order column and the database may deliver rows in any
// order. It sorts as text, so "10" would come before "7"; the expected lists have to be written in
// that order too.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Opens the lookup and drives it from inside. Open does not come back until the dialog has closed,
// so each test hands WhenShown an action that works on the visible window and ends by closing it,
// and then checks what Open returned. One dialog object serves all the openings of a test, and
// errors is declared before dlg so that it is still there while the dialog is destroyed.
class PesquisaGlobal5 : public ::testing::Test {
protected:
    // The supplier lookup as the report window opens it.
    QVariant openSuppliers(std::function<void()> action)
    {
        // Must exist before Open is called, because the window appears inside that call. As a
        // local it lives until the result has been computed.
        const WhenShown driver(dlg, std::move(action));
        // The result comes from column 2, "Código", and column 1 is preselected for searching. The
        // empty last argument means no ORDER BY line, so row order is not fixed.
        return dlg.Open(kSupplierSql, 2, 1, 1, pgWordSearch, QString());
    }

    // Goes through the same widgets a user would. A default argument cannot name a member of dlg,
    // so null stands for RadioMaiuscula, which is set again on each call and keeps an earlier
    // choice from carrying over. When exactly one row is found the dialog has already closed on
    // return.
    void search(const QString& word, const QString& operador, QRadioButton* caseChoice = nullptr)
    {
        dlg.Word_Search->setText(word);
        dlg.ComboBox2->setCurrentText(operador);
        (caseChoice ? caseChoice : dlg.RadioMaiuscula)->setChecked(true);
        // Enter in the search box searches whatever the word (the button is
        // disabled while the box is empty)
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
    }

    // Call it while the dialog is still open: the query is closed once Open ends, and its rows go
    // with it.
    QStringList codes() { return columnTexts(*dlg.Query, QStringLiteral("Código")); }

    ErrorSink errors;
    TF_PesquisaGlobal5 dlg;
};

} // namespace

TEST_F(PesquisaGlobal5, OpenWrapsTheStatementAndPreparesTheSearch)
{
    // The lambda is called at once and limits the driver to this single Open.
    const QVariant result = [&] {
        const WhenShown driver(dlg, [&] {
            // Six lines: the three of the wrapper, both markers and the order. Nothing stands
            // between the markers because no search has run yet.
            EXPECT_EQ(dlg.Query->SQL(), (QStringList{"SELECT * FROM (", kAccountSql, ")", kWhere, kOrder,
                                                     "ORDER BY \"Descrição\""}));
            // the statement's own rows, first ordered by the order column
            EXPECT_EQ(codes(), (QStringList{"10", "11", "12"}));
            EXPECT_EQ(shownTitles(*dlg.DBGrid1), (QStringList{"Descrição", "Código"}));
            QStringList offered;
            for (int i = 0; i < dlg.ComboBox1->count(); ++i)
                offered << dlg.ComboBox1->itemText(i);
            EXPECT_EQ(offered, (QStringList{"Descrição", "Código"}));
            EXPECT_EQ(dlg.ComboBox1->currentText(), "Descrição");
            EXPECT_EQ(dlg.ComboBox2->currentText(), "Iniciado");
            EXPECT_FALSE(dlg.Panel1->isHidden());
            EXPECT_TRUE(dlg.Pesquisar1->isEnabled());
            EXPECT_EQ(dlg.Tag, 1);
            EXPECT_EQ(dlg.focusWidget(), dlg.Word_Search);
            dlg.B_OK->click();
        });
        // the order column is trimmed of blanks before it is quoted
        return dlg.Open(kAccountSql, 2, 1, 1, pgWordSearch, QStringLiteral("  Descrição "));
    }();
    // OK on the first row: the code as the database delivered it (an integer)
    EXPECT_EQ(result, QVariant(qint64(10)));
    // The statement text outlives the dialog, but the open query does not; closing it is part of
    // every way out.
    EXPECT_FALSE(dlg.Query->Active());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5, SearchByCaseChoiceFindsTheRowsTheLineSays)
{
    // The radio button is held as a pointer to member, so the table names the choice and dlg
    // supplies the actual button when the case runs. An empty codes list means that nothing is
    // found.
    struct Case {
        const char* name;
        QString word;
        QString operador;
        QRadioButton* TF_PesquisaGlobal5::*caseChoice;
        QString line;
        QStringList codes;
    };
    // The operator decides where the wildcard goes: "beta" gives 'BETA%' for Iniciado and "ltda"
    // gives '%LTDA' for Finalizado, while "=" adds none. Both the upper and the lower choice
    // compare the folded column with an upper-case word without accents, so "ÁVILA PE" becomes
    // 'AVILA PE'. Only RadioIdentico uses the bare column and the word as typed, which is why
    // 'Beta%' finds row 2 but not "BETA SERVICOS" in row 3.
    const Case cases[] = {
        {"upper, starts with", "beta", "Iniciado", &TF_PesquisaGlobal5::RadioMaiuscula,
         "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE 'BETA%' ", {"2", "3"}},
        {"lower, contains, accents folded too", "ÁVILA PE", "Contendo", &TF_PesquisaGlobal5::RadioMinuscula,
         "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE '%AVILA PE%' ", {"4"}},
        {"identical, equals", "BETA SERVICOS", "=", &TF_PesquisaGlobal5::RadioIdentico,
         "WHERE \"Razão Social\" = 'BETA SERVICOS' ", {"3"}},
        {"identical, differing case finds nothing", "beta servicos", "=", &TF_PesquisaGlobal5::RadioIdentico,
         "WHERE \"Razão Social\" = 'beta servicos' ", {}},
        {"identical, LIKE minds the case", "Beta", "Iniciado", &TF_PesquisaGlobal5::RadioIdentico,
         "WHERE \"Razão Social\" LIKE 'Beta%' ", {"2"}},
        {"upper, ends with", "ltda", "Finalizado", &TF_PesquisaGlobal5::RadioMaiuscula,
         "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE '%LTDA' ", {"1"}},
        {"an empty word lists every row whose column is not null", "", "Iniciado", &TF_PesquisaGlobal5::RadioMaiuscula,
         "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE '%' ", {"0", "1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        QStringList found;
        const QVariant result = openSuppliers([&] {
            search(c.word, c.operador, dlg.*(c.caseChoice));
            // Read before the visibility check, since the text is needed for the cases that close
            // the dialog as well.
            lines = dlg.Query->SQL();
            // A search that finds one row has already closed the dialog and its query, so rows are
            // read and Cancela is clicked only if the window is still there.
            if (dlg.isVisible()) {
                found = codes();
                dlg.B_Cancela->click();
            }
        });
        // Three wrapper lines, two markers and one WHERE line make six; no order line follows
        // because openSuppliers passes no order column.
        ASSERT_GE(lines.size(), 6);
        EXPECT_EQ(lines.mid(3), (QStringList{kWhere, c.line, kOrder}));
        if (c.codes.size() == 1) {
            // exactly one row closes the dialog with that row
            EXPECT_EQ(result.toString(), c.codes.front());
        } else {
            EXPECT_TRUE(result.isNull());
            EXPECT_EQ(sorted(found), c.codes);
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

// A user typing without accents (most do) finds the names written with them,
// and Enter with several rows found shows them instead of taking one.
TEST_F(PesquisaGlobal5, SearchIgnoresCaseAndAccentsAndSeveralRowsStayToChooseFrom)
{
    // Rows that differ in case and accents, built from dual so that the test does not depend on
    // table contents. Only the first SELECT needs aliases, as a union takes its column names from
    // there.
    const QString names = QStringLiteral(
        "SELECT 'Alvaro Parafusos ME' \"Razão Social\", 7 \"Código\" FROM dual UNION ALL "
        "SELECT 'Álvaro Peças Ltda', 8 FROM dual UNION ALL SELECT 'avelar Ávila', 9 FROM dual UNION ALL "
        "SELECT 'Élan Serviços Elétricos', 10 FROM dual");
    struct Case {
        const char* name;
        QString word;
        QString operador;
        QRadioButton* TF_PesquisaGlobal5::*caseChoice;
        QStringList codes;
    };
    // Folded, the names read ALVARO PARAFUSOS ME, ALVARO PECAS LTDA, AVELAR AVILA and ELAN
    // SERVICOS ELETRICOS. So "alv" matches 7 and 8 but not 9, and "pecas" matches 8 alone. With
    // RadioIdentico, "Alvaro" leaves out 8, whose name starts with an accented letter.
    const Case cases[] = {
        {"small letters, no accent", "alv", "Iniciado", &TF_PesquisaGlobal5::RadioMaiuscula, {"7", "8"}},
        {"the lower-case choice alike", "ALV", "Iniciado", &TF_PesquisaGlobal5::RadioMinuscula, {"7", "8"}},
        {"an accent typed where the name has none", "ÁLVARO", "Iniciado", &TF_PesquisaGlobal5::RadioMaiuscula,
         {"7", "8"}},
        {"c for ç, inside the name", "pecas", "Contendo", &TF_PesquisaGlobal5::RadioMaiuscula, {"8"}},
        {"every accented letter", "ELAN SERVICOS ELETRICOS", "=", &TF_PesquisaGlobal5::RadioMaiuscula, {"10"}},
        {"identical still minds accents", "Alvaro", "Iniciado", &TF_PesquisaGlobal5::RadioIdentico, {"7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList found;
        bool open = false;
        const QVariant result = [&] {
            const WhenShown driver(dlg, [&] {
                search(c.word, c.operador, dlg.*(c.caseChoice));
                // Taken right after the search and before Cancela, because afterwards the window
                // is hidden in either case.
                open = dlg.isVisible();
                if (open) {
                    found = codes();
                    dlg.B_Cancela->click();
                }
            });
            return dlg.Open(names, 2, 1, 1, pgWordSearch, QString());
        }();
        if (c.codes.size() == 1) {
            EXPECT_FALSE(open) << "one row found is taken";
            EXPECT_EQ(result.toString(), c.codes.front());
        } else {
            EXPECT_TRUE(open) << "with several rows found the dialog stays for the user to choose";
            EXPECT_TRUE(result.isNull());
            EXPECT_EQ(sorted(found), c.codes);
        }
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5, TheWordIsAlwaysALiteral)
{
    // A quote is searched for literally, and the one row found is the answer.
    const QVariant found = openSuppliers([&] { search("d'ávila", "Contendo"); });
    // The action clicks no button: the search finds one row and that alone closes the dialog with
    // its code.
    EXPECT_EQ(found, QVariant(qint64(4)));
    EXPECT_EQ(dlg.Word_Search->text(), "d'ávila");

    // A word written to leave the literal matches nothing and changes nothing.
    QStringList rows = {"untouched"};
    QString line;
    // rows starts with a placeholder entry, so finding it empty afterwards shows that the action
    // really ran and read a result without rows.
    const QVariant none = openSuppliers([&] {
        search("x' OR '1'='1", "Iniciado");
        line = dlg.Query->SQL().value(4);
        rows = codes();
        EXPECT_TRUE(dlg.isVisible());
        dlg.B_Cancela->click();
    });
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(rows.isEmpty());
    // Each quote in the word is doubled, so the database sees one string, X' OR '1'='1 followed by
    // the wildcard, and no name begins that way.
    EXPECT_EQ(line, "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE 'X'' OR ''1''=''1%' ");
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5, TheAllSuppliersRowAnswersZero)
{
    const QVariant result = openSuppliers([&] { search("< todos", "Iniciado"); });
    // A null QVariant also converts to 0, so the null check has to come first to tell the row with
    // code 0 from a cancelled lookup.
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.toLongLong(), 0);
}

// A search and a title sort each replace their own line of the statement and leave the other's
// alone. The test alternates them and compares the lines from the WHERE marker onwards.
TEST_F(PesquisaGlobal5, TitleSortKeepsTheSearchAndASearchKeepsTheOrder)
{
    openSuppliers([&] {
        search("beta", "Contendo");
        const QString searchLine = dlg.Query->SQL().value(4);

        dlg.DBGrid1->horizontalHeader()->sectionClicked(0); // "Razão Social"
        // The sort appends its line after the second marker, and the search line is the very text
        // noted before the click.
        EXPECT_EQ(dlg.Query->SQL().mid(3), (QStringList{kWhere, searchLine, kOrder, "ORDER BY \"Razão Social\""}));
        // binary order: upper case first
        EXPECT_EQ(codes(), (QStringList{"3", "2"}));

        // clicking the same title again gives the same ascending order
        dlg.DBGrid1->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(codes(), (QStringList{"3", "2"}));

        search("a", "Contendo");
        EXPECT_EQ(dlg.Query->SQL().last(), "ORDER BY \"Razão Social\"");
        EXPECT_EQ(codes(), (QStringList{"1", "3", "2", "4", "5"}));

        dlg.DBGrid1->horizontalHeader()->sectionClicked(1); // "Código"
        EXPECT_EQ(dlg.Query->SQL().mid(3),
                  (QStringList{kWhere, "WHERE " + lookuptest::folded("\"Razão Social\"") + " LIKE '%A%' ", kOrder, "ORDER BY \"Código\""}));
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "4", "5"}));
        dlg.B_Cancela->click();
    });

    // With an order column, the first title click replaces that order.
    const WhenShown driver(dlg, [&] {
        dlg.DBGrid1->horizontalHeader()->sectionClicked(1);
        // No search has run in this opening, so the markers are adjacent, and "Código" has taken
        // the place of the order column passed to Open.
        EXPECT_EQ(dlg.Query->SQL().mid(3), (QStringList{kWhere, kOrder, "ORDER BY \"Código\""}));
        dlg.B_Cancela->click();
    });
    dlg.Open(kAccountSql, 2, 1, 1, pgWordSearch, QStringLiteral("Descrição"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join('\n').toStdString();
}

TEST_F(PesquisaGlobal5, EveryWayOfCancellingReturnsNull)
{
    struct Case {
        const char* name;
        std::function<void(TF_PesquisaGlobal5&)> close;
    };
    const Case cases[] = {
        {"Cancela button", [](TF_PesquisaGlobal5& d) { d.B_Cancela->click(); }},
        {"Esc in the grid", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); }},
        {"Esc in the search box", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }},
        {"Esc in the column list", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.ComboBox1, Qt::Key_Escape); }},
        {"closing the window", [](TF_PesquisaGlobal5& d) { d.close(); }},
    };
    // The same dialog is opened again for each entry, so a close that left it in a bad state would
    // also show up in the next one.
    for (const Case& c : cases) {
        const QVariant result = openSuppliers([&] { c.close(dlg); });
        EXPECT_TRUE(result.isNull()) << c.name;
        EXPECT_FALSE(dlg.isVisible()) << c.name;
        EXPECT_FALSE(dlg.Query->Active()) << c.name;
    }
}

TEST_F(PesquisaGlobal5, KeysSearchAndConfirm)
{
    // Enter in the search box searches; with rows left the grid takes the focus.
    openSuppliers([&] {
        dlg.ComboBox2->setCurrentText("Iniciado");
        dlg.Word_Search->setText("beta");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(sorted(codes()), (QStringList{"2", "3"}));
        EXPECT_EQ(dlg.focusWidget(), dlg.DBGrid1);
        // F3 searches from anywhere in the window, also with an empty word
        dlg.Word_Search->clear();
        // The button is disabled for an empty box, yet F3 still searches; the key does not go
        // through the button's enabled state.
        EXPECT_FALSE(dlg.B_Localiza->isEnabled());
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        // Six of the seven rows: a LIKE '%' condition is not met by a null name, whereas the
        // unfiltered list contains that row too.
        EXPECT_EQ(codes().size(), 6);
        dlg.B_Cancela->click();
    });

    // Enter in the grid confirms the row the user moved to (without an order
    // the rows come as the database delivers them).
    QString third;
    const QVariant entered = openSuppliers([&] {
        third = codes().value(2);
        lookuptest::selectRow(*dlg.DBGrid1, 2);
        // selectRow and value() count from 0 while RecNo counts from 1, so index 2 is record 3.
        EXPECT_EQ(dlg.Query->RecNo(), 3);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Enter);
    });
    EXPECT_EQ(entered.toString(), third);

    // A double click confirms too.
    QString second;
    const QVariant clicked = openSuppliers([&] {
        second = codes().value(1);
        lookuptest::selectRow(*dlg.DBGrid1, 1);
        // The signal is emitted directly and no mouse press moves the current row, so selectRow
        // has to come first.
        emit dlg.DBGrid1->doubleClicked(dlg.DBGrid1->model()->index(1, 0));
    });
    EXPECT_EQ(clicked.toString(), second);
}

TEST_F(PesquisaGlobal5, RowidIsNeitherShownNorOffered)
{
    // An ordinary column given the alias "RowId": the lookup goes by the title, and its mixed case
    // shows that the comparison ignores case.
    const QString sql = QStringLiteral(
        "SELECT razao_social \"Razão Social\", codigo_fornecedor \"RowId\", codigo_fornecedor \"Código\" "
        "FROM VELKA_MAT.FORNECEDOR");
    // defaultField counts columns of the statement from 1, hidden one included. Position 3
    // therefore preselects "Código", although that is the second entry offered.
    struct Case {
        int defaultField;
        QString preselected;
    };
    // positions count the ROWID column; preselecting it preselects nothing
    for (const Case& c : {Case{1, "Razão Social"}, Case{2, ""}, Case{3, "Código"}}) {
        const WhenShown driver(dlg, [&] {
            EXPECT_EQ(dlg.ComboBox1->count(), 2);
            EXPECT_EQ(dlg.ComboBox1->findText("RowId"), -1);
            EXPECT_EQ(dlg.ComboBox1->currentText(), c.preselected);
            EXPECT_EQ(shownTitles(*dlg.DBGrid1), (QStringList{"Razão Social", "Código"}));
            // still hidden after the query opens again
            dlg.DBGrid1->horizontalHeader()->sectionClicked(2);
            // The header also counts the hidden column, so section 2 is "Código". Sorting reopens
            // the query, after which the column must be hidden anew.
            EXPECT_EQ(shownTitles(*dlg.DBGrid1), (QStringList{"Razão Social", "Código"}));
            dlg.B_Cancela->click();
        });
        dlg.Open(sql, 2, c.defaultField, 1, pgWordSearch, QString());
    }
}

TEST_F(PesquisaGlobal5, BrowseOnlyHasNoSearch)
{
    const WhenShown driver(dlg, [&] {
        EXPECT_TRUE(dlg.Panel1->isHidden());
        EXPECT_TRUE(dlg.B_Localiza->isHidden());
        EXPECT_FALSE(dlg.Pesquisar1->isEnabled());
        EXPECT_EQ(dlg.Tag, 0);
        EXPECT_EQ(dlg.focusWidget(), dlg.DBGrid1);
        // Noted so that F3 can be shown to leave the statement alone when the lookup was opened
        // without its search area.
        const QStringList before = dlg.Query->SQL();
        QTest::keyClick(dlg.DBGrid1, Qt::Key_F3);
        EXPECT_EQ(dlg.Query->SQL(), before);
        QTest::keyClick(dlg.DBGrid1, Qt::Key_Return);
    });
    const QVariant result = dlg.Open(kAccountSql, 2, 1, 1, pgSingle, QStringLiteral("Descrição"));
    EXPECT_EQ(result, QVariant(qint64(10)));
}

TEST_F(PesquisaGlobal5, ARejectedSearchLeavesTheDialogOpen)
{
    QString first;
    const QVariant result = openSuppliers([&] {
        // no column chosen: the database rejects the empty identifier
        dlg.ComboBox1->setCurrentIndex(-1);
        dlg.Word_Search->setText("beta");
        dlg.B_Localiza->click();
        // The failure goes to the error handler as one message and does not leave Open; the window
        // stays, the wait cursor is gone and the query is closed.
        EXPECT_EQ(errors.messages.size(), 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(dlg.Query->Active());
        // a later search that replaces the line works
        dlg.ComboBox1->setCurrentIndex(0);
        dlg.B_Localiza->click();
        EXPECT_TRUE(dlg.Query->Active());
        EXPECT_EQ(sorted(codes()), (QStringList{"2", "3"}));
        // No order column was given, so the first code has to be read from the list and cannot be
        // written down in advance.
        first = codes().value(0);
        dlg.B_OK->click();
    });
    // OK takes the current row: the search left it on the first one
    EXPECT_EQ(result.toString(), first);
}

TEST_F(PesquisaGlobal5, ARejectedStatementLeavesOpen)
{
    EXPECT_THROW(dlg.Open("SELECT nao_existe FROM VELKA_MAT.FORNECEDOR", 1, 1, 1, pgWordSearch, QString()),
                 velka::Exception);
    EXPECT_FALSE(dlg.isVisible());
    // a result column beyond the statement fails the OK path, the query closed all the same
    const WhenShown driver(dlg, [&] { dlg.B_OK->click(); });
    // The statement has two columns, so it opens normally and position 7 fails only when OK reads
    // the result.
    EXPECT_THROW(dlg.Open(kAccountSql, 7, 1, 1, pgWordSearch, QString()), velka::Exception);
    EXPECT_FALSE(dlg.Query->Active());
}

TEST_F(PesquisaGlobal5, ASecondUseShowsThePreviousWordSelectedAndAllRows)
{
    openSuppliers([&] {
        search("beta", "Contendo");
        dlg.B_Cancela->click();
    });
    openSuppliers([&] {
        EXPECT_EQ(dlg.Word_Search->text(), "beta");
        EXPECT_EQ(dlg.Word_Search->selectedText(), "beta");
        EXPECT_TRUE(dlg.B_Localiza->isEnabled());
        // Wrapper and markers only: the earlier word stays in the box, but its WHERE line is not
        // carried into the new statement.
        EXPECT_EQ(dlg.Query->SQL().size(), 5);
        // One more than an empty-word search finds, because without a condition the row with the
        // null name is listed too.
        EXPECT_EQ(codes().size(), 7);
        dlg.B_Cancela->click();
    });
}
