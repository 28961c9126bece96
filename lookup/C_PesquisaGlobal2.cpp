#include "lookup/C_PesquisaGlobal2.h"

#include "forms/C_Global_Form5.h"
#include "forms/GridSource.h"
#include "forms/TitleSort.h"
#include "lookup/Predicado.h"
#include "lookup/QueryCloser.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"

#include "ui_C_PesquisaGlobal2.h"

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

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace {
bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : LookupDialog(parent)
    , m_ui(std::make_unique<Ui::TF_PesquisaGlobal2>())
{
    m_ui->setupUi(this);
    Panel_ToolBar = m_ui->Panel_ToolBar;
    B_OK = m_ui->B_OK;
    B_Cancela = m_ui->B_Cancela;
    B_Tabela = m_ui->B_Tabela;
    Panel1 = m_ui->Panel1;
    ComboBox1 = m_ui->ComboBox1;
    ComboBox2 = m_ui->ComboBox2;
    Word_Search = m_ui->Word_Search;
    B_Pesquisa = m_ui->B_Pesquisa;
    RadioMaiuscula = m_ui->RadioMaiuscula;
    RadioMinuscula = m_ui->RadioMinuscula;
    RadioIdentico = m_ui->RadioIdentico;
    DBGrid1 = m_ui->DBGrid1;
    Pesquisar1 = m_ui->Pesquisar1;
    OK1 = m_ui->OK1;
    Cancela1 = m_ui->Cancela1;
    Localizar1 = m_ui->Localizar1;
    for (QToolButton* button : {B_OK, B_Cancela, B_Tabela})
        forms::styleCommandButton(button);
    B_Pesquisa->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus

    Query = new db::TQuery(this); // child of the window
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));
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
    setPopupMenu(Panel1, PopupMenu2);

    connectGuarded(B_OK, &QToolButton::clicked, this, [this](auto&&...) { B_OKClick(B_OK); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](auto&&...) { B_CancelaClick(B_Cancela); });
    connectGuarded(B_Pesquisa, &QToolButton::clicked, this, [this](auto&&...) { B_PesquisaClick(B_Pesquisa); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this](auto&&...) { Pesquisar1Click(Pesquisar1); });
    connectGuarded(OK1, &QAction::triggered, this, [this](auto&&...) { OK1Click(OK1); });
    connectGuarded(Cancela1, &QAction::triggered, this, [this](auto&&...) { Cancela1Click(Cancela1); });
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
    Query->setSql(QStringList{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), kWhereMarker, kOrderByMarker});
    Query->Open();
    if (Style == pgWordSearch) {
        B_Pesquisa->show();
        Panel1->show();
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        B_Pesquisa->hide();
        Panel1->hide();
        Pesquisar1->setEnabled(false);
    }
    if (exec() != QDialog::Accepted)
        return QVariant();
    return Query->Fields(ResultField - 1).AsVariant();
}

QString TF_PesquisaGlobal2::Predicado(const QString& operador, const QString& valor) const
{
    return lookup::Predicado(operador, valor);
}

SearchCase TF_PesquisaGlobal2::searchCase() const
{
    if (RadioMaiuscula->isChecked())
        return SearchCase::Upper;
    if (RadioMinuscula->isChecked())
        return SearchCase::Lower;
    return SearchCase::Identical;
}

void TF_PesquisaGlobal2::FormShow(QObject*)
{
    if (!Panel1->isHidden() && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_OKClick(QObject*)
{
    closeWith(QDialog::Accepted);
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject*)
{
    closeWith(QDialog::Rejected);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*)
{
    const ui::ScopedHourglass hourglass;
    const QString line = searchLine(searchCase(), ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text());
    Query->setSql(withSearchLine(Query->SQL(), line)); // a new text closes the query
    Query->Open();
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

void TF_PesquisaGlobal2::OK1Click(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::Cancela1Click(QObject*)
{
    B_CancelaClick(B_Cancela);
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject*, int key)
{
    if (isEnter(key))
        B_PesquisaClick(B_Pesquisa);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject*)
{
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int key)
{
    if (isEnter(key))
        B_OKClick(B_OK);
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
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
    return isEnter(event->key());
}

void TF_PesquisaGlobal2::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    LookupDialog::changeEvent(event);
}

} // namespace velka::lookup
