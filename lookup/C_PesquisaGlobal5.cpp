/*
 * Wraps the caller's SELECT as an inline view, shows its rows in a grid and hands back one column
 * of the row the user confirms. Open writes the statement, opens Query, fills the search lists
 * when the style asks for a word search, then blocks in exec(). Meanwhile a search or a title
 * click edits the text held by Query, whose rows reach the grid through m_model. The result is
 * read from the current row of that same Query once exec() returns.
 */
#include "lookup/C_PesquisaGlobal5.h"

#include "forms/C_Global_Form5.h"
#include "forms/LongDatabaseOperation.h"
#include "forms/GridSource.h"
#include "forms/TitleSort.h"
#include "lookup/Predicado.h"
#include "lookup/QueryCloser.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include "ui_C_PesquisaGlobal5.h"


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

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : LookupDialog(parent)
    , m_ui(std::make_unique<Ui::TF_PesquisaGlobal5>())
{
    m_ui->setupUi(this);
    takeCommonComponents(*m_ui);
    B_Localiza = m_ui->B_Localiza;
    ComboBox1 = m_ui->ComboBox1;
    ComboBox2 = m_ui->ComboBox2;
    translateListItems(ComboBox2);
    RadioMaiuscula = m_ui->RadioMaiuscula;
    RadioMinuscula = m_ui->RadioMinuscula;
    RadioIdentico = m_ui->RadioIdentico;
    DBGrid1 = m_ui->DBGrid1;
    Localizar1 = m_ui->Localizar1;
    setUpCommonComponents(Localizar1);
    forms::styleCommandButton(B_Localiza);

    // Set before the first Open, so that the titles and the hidden ROWID column are redone
    // whenever a search opens Query again.
    Query->AfterOpen = [this](db::TQuery&) { QueryAfterOpen(Query); };
    m_model = new db::QueryTableModel(Query, this); // child of the window
    setUpGrid(DBGrid1, m_model, true);

    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Word_Search, PopupMenu2);

    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](auto&&...) { B_LocalizaClick(B_Localiza); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this](auto&&...) { Pesquisar1Click(Pesquisar1); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this](auto&&...) { Localizar1Click(Localizar1); });
    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this](auto&&...) { Word_SearchChange(Word_Search); });
    connectGuarded(DBGrid1, &QTableView::doubleClicked, this, [this](auto&&...) { DBGrid1DblClick(DBGrid1); });
    connectGuarded(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int section) { DBGrid1TitleClick(section); });
    watchKeys();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    // closer lives until the return expression has been evaluated, so the current row can still be
    // read there.
    const QueryCloser closer(*Query);
    QStringList lines = {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kWhereMarker, kOrderByMarker};
    const QString order = trimBlanks(OrderField);
    // An OrderField of blanks counts as none: the statement then ends with the ORDER BY marker.
    if (!order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedIdentifier(order);
    Query->Close();
    Query->setSql(lines);
    Query->Open();

    showSearchArea(B_Localiza, Style == pgWordSearch);
    if (Style == pgWordSearch) {
        ComboBox1->clear();
        const QStringList names = Query->fieldNames();
        fillColumnList(ComboBox1, names);
        qsizetype rowid = -1;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        // Chosen while ROWID is still listed, because DefaultField counts it. With ROWID, CODIGO,
        // NOME and DefaultField 2, index 1 is CODIGO; removing item 0 then moves the selection to
        // index 0, which is still CODIGO.
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0) {
            // Asked before the removal: Qt would move the selection to a neighbour of the removed
            // item, whereas a preselected ROWID must end as no selection.
            const bool rowidChosen = ComboBox1->currentIndex() == rowid;
            ComboBox1->removeItem(static_cast<int>(rowid));
            if (rowidChosen)
                ComboBox1->setCurrentIndex(-1);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Tag = 0;
    }

    if (exec() != QDialog::Accepted)
        return QVariant();
    // ResultField counts from 1 over the statement's columns, a hidden ROWID included; Fields
    // counts from 0.
    return Query->Fields(ResultField - 1).AsVariant();
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) const
{
    // The namespace must be spelled out: the bare name would find this member and call itself
    // without end.
    return lookup::Predicado(operador, valor);
}

void TF_PesquisaGlobal5::FormShow(QObject*)
{
    focusSearchOrGrid(DBGrid1);
}

void TF_PesquisaGlobal5::QueryAfterOpen(QObject*)
{
    titleGridColumns();
    for (int i = 0; i < Query->FieldCount(); ++i)
        if (Query->Fields(i).FieldName().toUpper() == QLatin1String("ROWID"))
            DBGrid1->setColumnHidden(i, true);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    {
        // The inner block ends this object before acceptSingleRow, which can close the dialog.
        forms::LongDatabaseOperation search(this, tr("Pesquisando..."));
        const QString line = searchLine(searchCaseOf(RadioMaiuscula, RadioMinuscula), chosenValue(ComboBox1),
                                        chosenValue(ComboBox2), Word_Search->text());
        // Edits the text Query holds now instead of rebuilding it, so an order line from Open or
        // from a title click stays in place.
        Query->setSql(withSearchLine(Query->SQL(), line)); // a new text closes the query
        if (!search.run([this] { Query->Open(); }))
            return; // the user's cancel: the grid stays empty
    }
    acceptSingleRow();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject*)
{
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*)
{
    B_LocalizaClick(B_Localiza);
    focusGridWhenRowsLeft(DBGrid1);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject*, int key)
{
    if (isEnterKey(key))
        B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    forms::sortQueryBy(*Query, forms::gridColumnSource(DBGrid1, column).fieldName);
}

bool TF_PesquisaGlobal5::controlKeyDown(QWidget* control, QKeyEvent* event)
{
    if (control != Word_Search)
        return false;
    Word_SearchKeyDown(Word_Search, event->key());
    // True for Enter in the search box; other keys and controls give false.
    return isEnterKey(event->key());
}

void TF_PesquisaGlobal5::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        translateListItems(ComboBox1);
        translateListItems(ComboBox2);
    }
    LookupDialog::changeEvent(event);
}

} // namespace velka::lookup
