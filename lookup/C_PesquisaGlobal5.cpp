#include "lookup/C_PesquisaGlobal5.h"

#include "forms/C_Global_Form5.h"
#include "forms/GridSource.h"
#include "forms/TitleSort.h"
#include "lookup/Predicado.h"
#include "lookup/QueryCloser.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include "ui_C_PesquisaGlobal5.h"

#include <QCursor> // Cursor.h needs the full QCursor type
#include "platform/ui/Cursor.h"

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
    Panel_ToolBar = m_ui->Panel_ToolBar;
    B_OK = m_ui->B_OK;
    B_Cancela = m_ui->B_Cancela;
    B_Localiza = m_ui->B_Localiza;
    B_Tabela = m_ui->B_Tabela;
    Panel1 = m_ui->Panel1;
    ComboBox1 = m_ui->ComboBox1;
    ComboBox2 = m_ui->ComboBox2;
    Word_Search = m_ui->Word_Search;
    RadioMaiuscula = m_ui->RadioMaiuscula;
    RadioMinuscula = m_ui->RadioMinuscula;
    RadioIdentico = m_ui->RadioIdentico;
    DBGrid1 = m_ui->DBGrid1;
    Pesquisar1 = m_ui->Pesquisar1;
    OK1 = m_ui->OK1;
    Cancela1 = m_ui->Cancela1;
    Localizar1 = m_ui->Localizar1;
    for (QToolButton* button : {B_OK, B_Cancela, B_Localiza, B_Tabela})
        forms::styleCommandButton(button);

    Query = new db::TQuery(this); // child of the window
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));
    Query->AfterOpen = [this](db::TQuery&) { QueryAfterOpen(Query); };
    m_model = new db::QueryTableModel(Query, this); // child of the window
    DBGrid1->setModel(m_model);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    linkGridCursor(DBGrid1, Query);

    PopupMenu1 = new QMenu(this); // child of the window
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(Pesquisar1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(OK1);
    PopupMenu1->addAction(Cancela1);
    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    PopupMenu2 = new QMenu(this); // child of the window
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(Localizar1);
    setPopupMenu(Word_Search, PopupMenu2);

    connectGuarded(B_OK, &QToolButton::clicked, this, [this](auto&&...) { B_OKClick(B_OK); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](auto&&...) { B_CancelaClick(B_Cancela); });
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](auto&&...) { B_LocalizaClick(B_Localiza); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this](auto&&...) { Pesquisar1Click(Pesquisar1); });
    connectGuarded(OK1, &QAction::triggered, this, [this](auto&&...) { OK1Click(OK1); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this](auto&&...) { Cancela1Click(Cancela1); });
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
    const QueryCloser closer(*Query);
    QStringList lines = {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kWhereMarker, kOrderByMarker};
    const QString order = trimBlanks(OrderField);
    if (!order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quotedIdentifier(order);
    Query->Close();
    Query->setSql(lines);
    Query->Open();

    if (Style == pgWordSearch) {
        B_Localiza->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        const QStringList names = Query->fieldNames();
        ComboBox1->addItems(names);
        qsizetype rowid = -1;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0) {
            const bool rowidChosen = ComboBox1->currentIndex() == rowid;
            ComboBox1->removeItem(static_cast<int>(rowid));
            if (rowidChosen)
                ComboBox1->setCurrentIndex(-1);
        }
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    if (exec() != QDialog::Accepted)
        return QVariant();
    return Query->Fields(ResultField - 1).AsVariant();
}

QString TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor) const
{
    return lookup::Predicado(operador, valor);
}

void TF_PesquisaGlobal5::FormShow(QObject*)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen(QObject*)
{
    for (int i = 0; i < Query->FieldCount(); ++i)
        if (Query->Fields(i).FieldName().toUpper() == QLatin1String("ROWID"))
            DBGrid1->setColumnHidden(i, true);
}

SearchCase TF_PesquisaGlobal5::searchCase() const
{
    if (RadioMaiuscula->isChecked())
        return SearchCase::Upper;
    if (RadioMinuscula->isChecked())
        return SearchCase::Lower;
    return SearchCase::Identical;
}

void TF_PesquisaGlobal5::B_OKClick(QObject*)
{
    closeWith(QDialog::Accepted);
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject*)
{
    closeWith(QDialog::Rejected);
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    {
        const ui::ScopedHourglass hourglass;
        const QString line = searchLine(searchCase(), ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text());
        Query->setSql(withSearchLine(Query->SQL(), line)); // a new text closes the query
        Query->Open();
    }
    const int rows = countRowsUpTo(*Query, 2);
    if (rows == 1)
        B_OKClick(B_OK);
    else if (rows == 2)
        Query->First();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject*)
{
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5::OK1Click(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::Cancela1Click(QObject*)
{
    B_CancelaClick(B_Cancela);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*)
{
    B_LocalizaClick(B_Localiza);
    // The user goes on in the grid when the search left rows to choose from;
    // after a search that found nothing the word stays under the cursor.
    if (isVisible() && Query->Active() && !Query->IsEmpty())
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject*, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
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
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void TF_PesquisaGlobal5::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    LookupDialog::changeEvent(event);
}

} // namespace velka::lookup
