/*
 * Wraps any statement given to Open as a subquery, shows its rows and lets the user narrow them by
 * one condition on a chosen column. Open runs the query before the dialog appears, because the
 * column list is filled from the opened query's fields. A search builds a new condition line, puts
 * it into the SQL text and reopens; a title click sorts the same Query. Button, menu and Enter in
 * the search box all lead to B_PesquisaClick, while a double click or Enter in the grid accepts
 * the row through B_OKClick.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include "forms/C_Global_Form5.h"
#include "forms/LongDatabaseOperation.h"
#include "forms/GridSource.h"
#include "forms/TitleSort.h"
#include "lookup/Predicado.h"
#include "lookup/QueryCloser.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include "ui_C_PesquisaGlobal2.h"


#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace velka::lookup {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : LookupDialog(parent)
    , m_ui(std::make_unique<Ui::TF_PesquisaGlobal2>())
{
    m_ui->setupUi(this);
    takeCommonComponents(*m_ui);
    ComboBox1 = m_ui->ComboBox1;
    ComboBox2 = m_ui->ComboBox2;
    translateListItems(ComboBox2);
    B_Pesquisa = m_ui->B_Pesquisa;
    RadioMaiuscula = m_ui->RadioMaiuscula;
    RadioMinuscula = m_ui->RadioMinuscula;
    RadioIdentico = m_ui->RadioIdentico;
    DBGrid1 = m_ui->DBGrid1;
    Localizar1 = m_ui->Localizar1;
    setUpCommonComponents(Localizar1);
    // Set before the first Open, and needed after every one: each search reopens the query, and
    // the grid's columns are titled again then.
    Query->AfterOpen = [this](db::TQuery&) { titleGridColumns(); };
    B_Pesquisa->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus

    m_model = new db::QueryTableModel(Query, this); // child of the window
    setUpGrid(DBGrid1, m_model, true);
    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Panel1, PopupMenu2);

    connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this](auto&&...) { B_PesquisaClick(B_Pesquisa); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this](auto&&...) { Pesquisar1Click(Pesquisar1); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this](auto&&...) { Localizar1Click(Localizar1); });
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this](auto&&...) { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    watchKeys();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    const QueryCloser closer(*Query);
    Query->Close();
    // With the statement in parentheses, a condition or an ordering placed after them applies to
    // its result columns, whatever clauses the statement has itself. The text "SELECT A FROM B"
    // becomes the lines "SELECT * FROM (", "SELECT A FROM B" and ")", followed by the two markers.
    Query->setSql(QStringList{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kWhereMarker, kOrderByMarker});
    Query->Open();
    showSearchArea(B_Pesquisa, Style == pgWordSearch);
    if (Style == pgWordSearch) {
        // The dialog can be opened again with another statement, so the columns of the previous
        // one are dropped first.
        ComboBox1->clear();
        fillColumnList(ComboBox1, Query->fieldNames());
        // The defaults count from 1 and the box from 0: a DefaultField of 2 selects index 1. A 0
        // becomes -1, which leaves the box with nothing selected.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    if (exec() != QDialog::Accepted)
        return QVariant();
    return Query->Fields(ResultField - 1).AsVariant();
}

QString TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor) const
{
    // The qualifier is needed: without it the name would find this method and call it without end.
    return lookup::Predicado(operador, valor);
}

void TF_PesquisaGlobal2::FormShow(QObject*)
{
    // isHidden tells whether the panel itself was hidden by showSearchArea, independently of
    // whether the window is on screen yet.
    if (!Panel1->isHidden() && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*)
{
    forms::LongDatabaseOperation search(this, tr("Pesquisando..."));
    // Only two of the three radio buttons are passed; RadioIdentico stands for the case where
    // neither of them is checked.
    const QString line = searchLine(searchCaseOf(RadioMaiuscula, RadioMinuscula), chosenValue(ComboBox1),
                                    chosenValue(ComboBox2), Word_Search->text());
    Query->setSql(withSearchLine(Query->SQL(), line)); // a new text closes the query
    search.run([this] { Query->Open(); }); // the user's cancel leaves the grid empty
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject*)
{
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject*)
{
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject*, int key)
{
    if (isEnterKey(key))
        B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int key)
{
    if (isEnterKey(key))
        B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    // Sorts by the name of the field behind the clicked column, so the title shown to the user
    // does not matter.
    forms::sortQueryBy(*Query, forms::gridColumnSource(DBGrid1, column).fieldName);
}

bool TF_PesquisaGlobal2::controlKeyDown(QWidget* control, QKeyEvent* event)
{
    if (control == Word_Search)
        Word_SearchKeyDown(Word_Search, event->key());
    else if (control == DBGrid1)
        DBGrid1KeyDown(DBGrid1, event->key());
    else
        return false;
    // Only Enter in the search box or the grid is reported as handled, after its action has run.
    // Other keys there, and every key in other controls, give false.
    return isEnterKey(event->key());
}

void TF_PesquisaGlobal2::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Runs before the lists are translated, since it sets the form's own texts again and could
        // overwrite theirs.
        m_ui->retranslateUi(this);
        translateListItems(ComboBox1);
        translateListItems(ComboBox2);
    }
    LookupDialog::changeEvent(event);
}

} // namespace velka::lookup
