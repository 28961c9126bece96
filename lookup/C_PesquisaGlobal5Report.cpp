/*
 * Runs a lookup described by parametrosPesquisa and returns the chosen values as strings. Open
 * first opens the bare statement to learn its columns, lays out the grid and the search list from
 * them, then blocks in exec(); showing the dialog starts a search that rebuilds and reopens the
 * same Query. Rows pass from Query through m_model to m_gridModel, which adds the check boxes and
 * row colours and sends a ticked mark back through writeMark. After OK, Open reads the marks or
 * the current row from Query, and only then resets the parameters.
 */
#include "lookup/C_PesquisaGlobal5Report.h"

#include "forms/C_Global_Form5.h"
#include "forms/LongDatabaseOperation.h"
#include "lookup/MarkGridModel.h"
#include "lookup/Predicado.h"
#include "lookup/QueryCloser.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"

#include "ui_C_PesquisaGlobal5Report.h"


#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace velka::lookup {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// The grid: column 0 the mark, columns 1 to 9 the data, column 10 the hidden
// copy of the flag column.
constexpr int kLastDataColumn = 9;
constexpr int kLastGridColumn = 10;

const QColor kSelectedBrush(10, 36, 106);

// Restores a flag when the scope ends.
class FlagReset {
public:
    // exchange stores the temporary value and hands back the old one in a single step; the
    // destructor restores it even when an exception leaves the scope.
    FlagReset(bool& flag, bool during) : m_flag(flag), m_saved(std::exchange(flag, during)) {}
    ~FlagReset() { m_flag = m_saved; }
    // A copy would write the saved value back a second time, possibly later than intended.
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : LookupDialog(parent)
    , m_ui(std::make_unique<Ui::TF_PesquisaGlobal5Report>())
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
    pnlAtivo = m_ui->pnlAtivo;
    chkAtivos = m_ui->chkAtivos;
    chkInativos = m_ui->chkInativos;
    cxGrid1 = m_ui->cxGrid1;
    cxGrid1DBTableView1 = cxGrid1;
    pnlMultiplasSelecao = m_ui->pnlMultiplasSelecao;
    b_SelecionarTodos = m_ui->b_SelecionarTodos;
    b_DesmarcarTodos = m_ui->b_DesmarcarTodos;
    b_InverterSelecao = m_ui->b_InverterSelecao;
    Localizar1 = m_ui->Localizar1;
    setUpCommonComponents(Localizar1);
    forms::styleCommandButton(B_Localiza);
    for (QToolButton* button : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao})
        button->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus

    // The marks are changed with Edit and Post; with cached updates these stay in the local cache.
    Query->setCachedUpdates(true);
    Query->AfterOpen = [this](db::TQuery&) { applyGridColumns(); };
    m_model = new db::QueryTableModel(Query, this); // child of the window
    m_gridModel = new MarkGridModel(m_model, this); // child of the window
    // The grid model doesn't change the data itself: a ticked box arrives here as a zero-based row
    // and is written through Query.
    m_gridModel->setMarkWriter([this](int row, bool marked) {
        Application::instance().guarded(cxGrid1, [&] { writeMark(row, marked ? 1 : 0); });
    });
    m_gridModel->setRowColour([this](int row) { return rowTextColour(row); });
    setUpGrid(cxGrid1, m_gridModel, false);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QColor selectedText;
    QColor selectedBrush;
    // Borrows the colours of a selected cell for the palette. Row -1 is harmless because the
    // selected branch returns before it looks at the row.
    cxGrid1DBTableView1CustomDrawCell(cxGrid1, -1, true, selectedText, selectedBrush);
    QPalette palette = cxGrid1->palette();
    // Both groups are set so that the selected row keeps its colours when the focus goes to
    // another window.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, selectedBrush);
        palette.setColor(group, QPalette::HighlightedText, selectedText);
    }
    cxGrid1->setPalette(palette);

    setPopupMenu(this, PopupMenu1);
    setPopupMenu(Word_Search, PopupMenu2);

    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](auto&&...) { B_LocalizaClick(B_Localiza); });
    connectGuarded(Pesquisar1, &QAction::triggered, this, [this](auto&&...) { Pesquisar1Click(Pesquisar1); });
    connectGuarded(Localizar1, &QAction::triggered, this, [this](auto&&...) { Localizar1Click(Localizar1); });
    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this](auto&&...) { Word_SearchChange(Word_Search); });
    // A user's click; a change made by code calls the handler itself.
    connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this](auto&&...) { chkAtivosClick(chkAtivos); });
    connectGuarded(chkInativos, &QCheckBox::clicked, this, [this](auto&&...) { chkInativosClick(chkInativos); });
    connectGuarded(cxGrid1, &QTableView::doubleClicked, this,
                   [this](auto&&...) { cxGrid1DBTableView1DblClick(cxGrid1DBTableView1); });
    connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this,
                   [this](auto&&...) { b_SelecionarTodosClick(b_SelecionarTodos); });
    connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this,
                   [this](auto&&...) { b_DesmarcarTodosClick(b_DesmarcarTodos); });
    connectGuarded(b_InverterSelecao, &QToolButton::clicked, this,
                   [this](auto&&...) { b_InverterSelecaoClick(b_InverterSelecao); });
    watchKeys();

    // Inside a constructor the virtual call reaches this class's FormCreate, not an override in a
    // derived class.
    Application::instance().guarded(this, [this] { FormCreate(this); });
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::LimparParametros()
{
    // Replaces the whole struct, so a field added later with a default value is reset as well.
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobal5Report::MontarSqlBase()
{
    // Open uses this to learn the columns, and B_LocalizaClick uses it to drop the search and
    // state lines of the previous search.
    Query->Close();
    Query->setSql(QStringList{QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                              kWhereMarker, kOrderByMarker});
    Query->Open();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> result;
    // Declared outside the try block, so it is still alive while the handler below runs.
    const QueryCloser closer(*Query);
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);
        m_gridModel->setMultiSelect(multi);

        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        // The panel's visibility doubles as the switch for the whole active/inactive feature: the
        // search and the row colours test it later.
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());
        m_activeField = p.nomeCampoAtivo;

        // Opening Query runs applyGridColumns. With the list empty it hides the columns, instead
        // of applying the layout of an earlier lookup to this statement.
        m_columnShown.clear();
        MontarSqlBase();
        showSearchArea(B_Localiza, true);

        // The grid's columns take the statement's columns in order: from column 0
        // in multi-select mode (SEL on the mark column), else from column 1.
        const QStringList names = Query->fieldNames();
        ComboBox1->clear();
        fillColumnList(ComboBox1, names);
        // Single mode leaves grid column 0 unused: COD, NOME take columns 1 and 2, while SEL, COD,
        // NOME in multi-select mode take 0, 1 and 2.
        const int firstGridColumn = multi ? 0 : 1;
        int activePosition = -1;
        m_markPosition = -1;
        for (int i = 0; i < names.size(); ++i) {
            const QString upper = names.at(i).toUpper();
            // Only the column name is put in upper case here, so nomeCampoAtivo must already be in
            // upper case to match.
            if (upper == p.nomeCampoAtivo)
                activePosition = i;
            if (multi && upper == QLatin1String("SEL"))
                m_markPosition = i;
            // Columns 0 to 10 leave room for eleven fields in multi-select mode and ten otherwise.
            // The exception is caught below, so the caller gets no list.
            if (i + firstGridColumn > kLastGridColumn)
                throw Exception(QStringLiteral("The grid has no column for \"%1\"").arg(names.at(i)));
        }
        if (activePosition >= 0)
            ComboBox1->removeItem(activePosition);

        // Grid columns from the count of listed columns on are hidden: with the
        // flag column last, that is the flag column.
        const int listed = ComboBox1->count();
        // SEL, COD, NOME, ATIVO in multi-select mode list three names once ATIVO is removed, so
        // grid column 3, ATIVO, is the first hidden one. Without SEL two names are listed, and the
        // offset of one again gives 3.
        const int firstHidden = multi ? listed : listed + 1;
        m_columnShown.assign(static_cast<size_t>(names.size()), false);
        for (int i = 0; i < names.size(); ++i) {
            const int gridColumn = i + firstGridColumn;
            m_columnShown[static_cast<size_t>(i)] =
                gridColumn == 0 ? multi : gridColumn <= kLastDataColumn && gridColumn < firstHidden;
        }
        // Counted while SEL is still listed: SEL, COD, NOME give 3 and stretch over the width, one
        // more listed column gives 4 and the widths follow the content.
        m_fitColumns = ComboBox1->count() > 3;
        // Needed again although opening Query already ran it, because the layout has only now been
        // worked out.
        applyGridColumns();

        // SEL leaves the list only after the counts above, which include it.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (ComboBox1->itemData(i).toString().toUpper() == QLatin1String("SEL")) {
                ComboBox1->removeItem(i);
                break;
            }
        // Set after both removals, since DefaultField counts the remaining names: with SEL, COD,
        // NOME, ATIVO the value 2 selects NOME.
        ComboBox1->setCurrentIndex(p.DefaultField - 1);
        ComboBox2->setCurrentIndex(p.DefaultOperator - 1);

        Tag = 1;
        if (exec() == QDialog::Accepted) {
            result.emplace();
            if (multi) {
                Query->First();
                // A sole row is returned whether it is marked or not. ResultField is used without
                // subtracting 1 because SEL takes index 0: value 1 reads the column right after
                // it.
                if (countRowsUpTo(*Query, 2) == 1) {
                    result->append(Query->Fields(p.ResultField).AsString());
                } else {
                    // With several rows the marks alone decide; if none is 1, the caller gets an
                    // empty list, which differs from the null result of a cancel.
                    for (Query->First(); !Query->Eof(); Query->Next())
                        if (Query->Fields(m_markPosition).AsInteger() == 1)
                            result->append(Query->Fields(p.ResultField).AsString());
                }
            } else {
                result->append(Query->Fields(p.ResultField - 1).AsString());
            }
            // Must follow the last use of p, which refers to the very struct being reset. A cancel
            // is covered by FormCloseQuery and a failure by the handler below.
            LimparParametros();
        }
    } catch (const std::exception&) {
        // Nothing is shown: the caller gets no list, or the list as far as it got.
        LimparParametros();
    }
    return result;
}

QString TF_PesquisaGlobal5Report::Predicado(const QString& operador, const QString& valor) const
{
    return lookup::Predicado(operador, valor);
}

void TF_PesquisaGlobal5Report::applyGridColumns()
{
    // Runs after each opening of Query, so a search keeps the layout worked out by Open. The index
    // is the field's position; fields beyond the end of m_columnShown are hidden.
    titleGridColumns();
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const bool shown = static_cast<size_t>(i) < m_columnShown.size() && m_columnShown[static_cast<size_t>(i)];
        cxGrid1->setColumnHidden(i, !shown);
    }
    QHeaderView* header = cxGrid1->horizontalHeader();
    if (m_fitColumns) {
        // The mode has to change first: Qt ignores width changes on sections that stretch.
        header->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
}

QString TF_PesquisaGlobal5Report::stateLine() const
{
    // Both boxes checked means no restriction and gives an empty line. With nomeCampoAtivo "ATIVO"
    // and just Ativos checked, the line is " AND ATIVO = 1"; it continues the condition of the
    // search line before it.
    const QString name = parametrosPesquisa.nomeCampoAtivo;
    if (chkAtivos->isChecked() && !chkInativos->isChecked())
        return QStringLiteral(" AND ") + name + QStringLiteral(" = 1");
    if (chkInativos->isChecked() && !chkAtivos->isChecked())
        return QStringLiteral(" AND ") + name + QStringLiteral(" = 0");
    return QString();
}

void TF_PesquisaGlobal5Report::FormCreate(QObject*)
{
    LimparParametros();
}

void TF_PesquisaGlobal5Report::FormShow(QObject*)
{
    focusSearchOrGrid(cxGrid1);
    // Ativos is checked before Inativos is cleared, so that no state in between
    // has neither box checked (which would ask the user to choose one).
    if (!chkAtivos->isChecked()) {
        chkAtivos->setChecked(true);
        chkAtivosClick(chkAtivos);
    }
    if (chkInativos->isChecked()) {
        chkInativos->setChecked(false);
        chkInativosClick(chkInativos);
    }
    // Runs even when both boxes already stood right and neither handler above was called.
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject*, bool&)
{
    // After OK the parameters must survive the close, because Open still needs ResultField to
    // gather the values.
    if (result() != QDialog::Accepted)
        LimparParametros();
}

void TF_PesquisaGlobal5Report::done(int r)
{
    // Stored ahead of the base class call because FormCloseQuery reads result() to tell OK from a
    // cancel.
    setResult(r);
    bool canClose = true;
    Application::instance().guarded(this, [&] { FormCloseQuery(this, canClose); });
    if (canClose)
        LookupDialog::done(r);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*)
{
    // isHidden reports the panel's own state; isVisible would also be false while the dialog
    // itself is not yet on screen.
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::information(
            QCoreApplication::translate("TF_PesquisaGlobal5Report", "Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    {
        forms::LongDatabaseOperation search(this, tr("Pesquisando..."));
        // Starts from the base text each time: the state line is appended at the end, so reusing
        // the last text would pile up one condition per search.
        MontarSqlBase();
        QStringList lines = withSearchLine(Query->SQL(), searchLine(searchCaseOf(RadioMaiuscula, RadioMinuscula),
                                                                    chosenValue(ComboBox1), chosenValue(ComboBox2),
                                                                    Word_Search->text()));
        if (!pnlAtivo->isHidden())
            lines << stateLine();
        Query->setSql(lines); // a new text closes the query
        if (!search.run([this] { Query->Open(); }))
            return; // the user's cancel: the grid stays empty
    }
    // Reached after the block has ended the search object, and skipped when the user cancelled.
    acceptSingleRow();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject*)
{
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject*)
{
    B_LocalizaClick(B_Localiza);
    focusGridWhenRowsLeft(cxGrid1);
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject*)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject*, int key)
{
    if (isEnterKey(key))
        B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*)
{
    // The whole search runs again, so that stateLine sees the new combination of boxes.
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject*)
{
    B_LocalizaClick(B_Localiza);
}

void TF_PesquisaGlobal5Report::writeMark(int row, qint64 value)
{
    // Grid rows count from 0 and record numbers from 1, so row 0 is record 1. The cursor stays on
    // the ticked row.
    Query->setRecNo(row + 1);
    Query->Edit();
    // Relies on the rule that SEL is the statement's first column.
    Query->Fields(0).setAsInteger(value);
    Query->Post();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*)
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // Sets the mark instead of toggling it, so the double-clicked row is returned along with
        // the rows marked before. Post comes before OK because Open reads the marks after the
        // dialog closes.
        Query->Edit();
        Query->Fields(m_markPosition).setAsInteger(1);
        Query->Post();
    }
    B_OKClick(B_OK);
}

QColor TF_PesquisaGlobal5Report::rowTextColour(int row)
{
    QColor text;
    QColor brush;
    try {
        // Asks for the unselected colours and drops the brush; selected cells take theirs from the
        // palette set in the constructor.
        cxGrid1DBTableView1CustomDrawCell(cxGrid1DBTableView1, row, false, text, brush);
    } catch (const std::exception&) {
        return QColor(Qt::black); // painting goes on; the row's value is missing
    }
    return text;
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(QObject*, int row, bool selected, QColor& textColor,
                                                                 QColor& brushColor)
{
    if (selected) {
        textColor = Qt::white;
        brushColor = kSelectedBrush;
        return;
    }
    brushColor = cxGrid1->palette().color(QPalette::Base);
    if (pnlAtivo->isHidden()) {
        textColor = Qt::black;
        return;
    }
    // Reads the given row by number, without moving the cursor during painting. A closed query or
    // an absent flag column leaves the text empty, and so the row turns red like one whose flag is
    // 0.
    QString flag;
    if (db::TField* field = Query->Active() ? Query->FindField(m_activeField) : nullptr)
        flag = db::fieldvalue::displayText(Query->value(row, field->Index()), field->DataType());
    textColor = flag == QLatin1String("1") ? QColor(Qt::black) : QColor(Qt::red);
}

void TF_PesquisaGlobal5Report::markRows(const std::function<qint64(qint64)>& newMark)
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    // Remembered because the loop below walks the cursor to the end.
    const int current = Query->RecNo();
    {
        const FlagReset still(m_gridFollowsCursor, false);
        for (Query->First(); !Query->Eof(); Query->Next()) {
            Query->Edit();
            db::TField& mark = Query->Fields(m_markPosition);
            mark.setAsInteger(newMark(mark.AsInteger()));
            Query->Post();
        }
        // Still inside the block, so the flag is restored after the cursor is back; the grid row
        // is then selected once instead of for each record.
        Query->setRecNo(current);
    }
    selectGridRow(cxGrid1, Query->currentRow());
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*)
{
    markRows([](qint64) { return qint64(1); });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*)
{
    markRows([](qint64) { return qint64(0); });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*)
{
    // Treats a mark other than 0 as set, so the result is 0 or 1 whatever the statement delivered.
    markRows([](qint64 mark) { return mark != 0 ? qint64(0) : qint64(1); });
}

bool TF_PesquisaGlobal5Report::controlKeyDown(QWidget* control, QKeyEvent* event)
{
    if (control != Word_Search)
        return false;
    Word_SearchKeyDown(Word_Search, event->key());
    return isEnterKey(event->key());
}

void TF_PesquisaGlobal5Report::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The form's texts are renewed first, then the entries of the two lists.
        m_ui->retranslateUi(this);
        translateListItems(ComboBox1);
        translateListItems(ComboBox2);
    }
    LookupDialog::changeEvent(event);
}

} // namespace velka::lookup
