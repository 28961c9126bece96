/*
 * Runs the caller's statement in a modal grid and hands back the row the user accepts. Open shows
 * the dialog, FormShow runs the query for the first time, and each search binds the word again and
 * reopens it. The shared state is Query: its current row at the moment of OK is the result, and a
 * copy of that row stays in Results for GetResults. The caller must set the statement, ResultField
 * and WordSearch before calling Open.
 */
#include "lookup/C_PesquisaGlobal.h"

#include "forms/C_Global_Form5.h"
#include "forms/LongDatabaseOperation.h"
#include "lookup/OrdenarPorColuna.h"
#include "lookup/Predicado.h"
#include "lookup/QueryCloser.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include "ui_C_PesquisaGlobal.h"


#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace velka::lookup {

// Starts null and is not set by the constructor; whoever creates the dialog assigns it.
TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : LookupDialog(parent)
    , m_ui(std::make_unique<Ui::TF_PesquisaGlobal>())
{
    // Must come first: the widget pointers copied below are made by this call.
    m_ui->setupUi(this);
    takeCommonComponents(*m_ui);
    Label1 = m_ui->Label1;
    RadioButton1 = m_ui->RadioButton1;
    RadioButton2 = m_ui->RadioButton2;
    RadioButton3 = m_ui->RadioButton3;
    B_Pesquisa = m_ui->B_Pesquisa;
    DBGrid1 = m_ui->DBGrid1;
    Pesquisar2 = m_ui->Pesquisar2;
    setUpCommonComponents(Pesquisar2);
    B_Pesquisa->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus

    m_model = new db::QueryTableModel(Query, this); // child of the window
    setUpGrid(DBGrid1, m_model, true);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Panel1, PopupMenu2);

    connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this](auto&&...) { B_PesquisaClick(B_Pesquisa); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this](auto&&...) { Pesquisar1Click(Pesquisar1); });
    connectGuarded(Pesquisar2, &QAction::triggered, this, [this](auto&&...) { Pesquisar2Click(Pesquisar2); });
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this](auto&&...) { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    watchKeys();
}

// Defined here because destroying m_ui needs the complete Ui type, which the header only declares.
TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open()
{
    // Lives until the function returns, so the row is copied out of the query before this object
    // is destroyed.
    const QueryCloser closer(*Query);
    if (exec() != QDialog::Accepted)
        return QVariant();
    // ResultField counts from 1 and Fields from 0, so the default of 1 reads Fields(0). After a
    // cancel this point is not reached and Results keeps the row of the previous OK.
    const QVariant result = Query->Fields(ResultField - 1).AsVariant();
    QVariantList row;
    row.reserve(Query->FieldCount());
    for (int i = 0; i < Query->FieldCount(); ++i)
        row << Query->Fields(i).AsVariant();
    Results = row;
    return result;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // QList::value gives a null QVariant for an index out of range, so 0, a number past the last
    // column, or a call before the first OK needs no check of its own.
    return Results.value(index - 1);
}

// For the word "abc" the result is "ABC%" with RadioButton2, "%ABC" with RadioButton3 and "%ABC%"
// otherwise. An empty word leaves only percent signs, which LIKE matches to any text that is not
// null.
QString TF_PesquisaGlobal::wordSearchValue(const QString& word) const
{
    const QString value = trimBlanks(word.toUpper());
    const QString percent = QStringLiteral("%");
    if (RadioButton2->isChecked())
        return value + percent;
    if (RadioButton3->isChecked())
        return percent + value;
    return percent + value + percent;
}

void TF_PesquisaGlobal::bindWordSearch()
{
    Query->ParamByName(QStringLiteral("WordSearch")).setAsString(wordSearchValue(Word_Search->text()));
}

void TF_PesquisaGlobal::FormShow(QObject*)
{
    Pesquisar1->setEnabled(WordSearch);
    // Cleared before the binding below, so each showing starts from an empty word and not from the
    // last search.
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        bindWordSearch();
    } else {
        Panel1->hide();
    }
    // Closing first makes the statement run again with the parameter just bound, even if the query
    // was already open.
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*)
{
    forms::LongDatabaseOperation search(this, tr("Pesquisando..."));
    bindWordSearch();
    Query->Close();
    search.run([this] { Query->Open(); }); // the user's cancel leaves the grid empty
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject*)
{
    B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject*)
{
    B_PesquisaClick(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column)
{
    OrdenarPorColuna(*DBGrid1, column);
}

void TF_PesquisaGlobal::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    LookupDialog::changeEvent(event);
}

} // namespace velka::lookup
