#pragma once
// TF_PesquisaGlobal5Report: a lookup over any SELECT statement that returns one
// column of the picked row, or of every marked row in multi-select mode, as a
// list of strings. It can restrict the rows to active or inactive ones by a
// flag column, and it searches once on every show.
//
// The statement held by Query:
//   SELECT T.*  FROM (
//   <parametrosPesquisa.Sql>
//   ) T
//   /* Clausula WHERE */
//   [the search line]
//   /* Clausula ORDER BY */
//   [the state line: " AND <flag column> = 1" / " = 0" / empty]
//
// Marks live in the query's local cache only and are never written to the
// database; a new search reads every mark again as the statement delivers it.
#include "lookup/LookupDialog.h"
#include "lookup/LookupSql.h"
#include "lookup/PgStyle.h"

#include <QColor>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QRadioButton;
class QTableView;
class QToolButton;

namespace Ui {
class TF_PesquisaGlobal5Report;
}

namespace velka::db {
class QueryTableModel;
class TQuery;
} // namespace velka::db

namespace velka::lookup {

class MarkGridModel;

// What the caller sets before each Open; reset after every Open.
struct TParametrosPesquisa {
    // The caller's SELECT, complete, without a terminating semicolon. In
    // multi-select mode its first column is the mark, named SEL (0 or 1); a flag
    // column (1 for an active row) comes last; at most nine columns besides SEL.
    QString Sql;
    // 1-based column returned, counted over the statement's columns without SEL.
    int ResultField = 1;
    // 1-based position, in the list of searchable columns, of the preselected column.
    int DefaultField = 2;
    // 1-based entry of the operator list (3: "Contendo").
    int DefaultOperator = 3;
    // Name of the flag column in upper case; empty: none, unless the statement
    // mentions "ATIVO" anywhere, which makes it "ATIVO".
    QString nomeCampoAtivo;
    // Not consulted by this dialog.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Runs the dialog with parametrosPesquisa. Null when the user cancels or when
    // preparing the dialog fails; after OK a list the caller owns, one entry per
    // chosen row (the value of the result column as text); after a failure while
    // gathering, the list as far as it was filled. The parameters are reset
    // before it returns, in every case.
    std::optional<QStringList> Open();

    QString Predicado(const QString& operador, const QString& valor) const;
    // Closes Query and writes the five base lines around the caller's statement, then opens it.
    void MontarSqlBase();
    void LimparParametros();

    virtual void FormCreate(QObject* sender);
    void FormShow(QObject* sender) override;
    // Runs on every close; a close without OK resets the parameters.
    virtual void FormCloseQuery(QObject* sender, bool& CanClose);
    virtual void B_LocalizaClick(QObject* sender);
    virtual void Pesquisar1Click(QObject* sender);
    virtual void Localizar1Click(QObject* sender);
    virtual void Word_SearchChange(QObject* sender);
    virtual void Word_SearchKeyDown(QObject* sender, int key);
    virtual void chkAtivosClick(QObject* sender);
    virtual void chkInativosClick(QObject* sender);
    virtual void cxGrid1DBTableView1DblClick(QObject* sender);
    // The colours of a row's cells: text and brush.
    virtual void cxGrid1DBTableView1CustomDrawCell(QObject* sender, int row, bool selected, QColor& textColor,
                                                   QColor& brushColor);
    virtual void b_SelecionarTodosClick(QObject* sender);
    virtual void b_DesmarcarTodosClick(QObject* sender);
    virtual void b_InverterSelecaoClick(QObject* sender);

    QToolButton* B_Localiza = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QTableView* cxGrid1 = nullptr;
    QTableView* cxGrid1DBTableView1 = nullptr; // the grid's table view (the same widget)
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QAction* Localizar1 = nullptr;

    // The grid's model (mark check boxes and row colours).
    MarkGridModel* gridModel() const { return m_gridModel; }

public slots:
    void done(int result) override;

protected:
    bool controlKeyDown(QWidget* control, QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString stateLine() const;
    void applyGridColumns();
    void writeMark(int row, qint64 value);
    void markRows(const std::function<qint64(qint64)>& newMark);
    QColor rowTextColour(int row);

    std::unique_ptr<Ui::TF_PesquisaGlobal5Report> m_ui;
    db::QueryTableModel* m_model = nullptr; // child of the window
    MarkGridModel* m_gridModel = nullptr;   // child of the window
    // Set by Open for the run: where the flag and the mark are, which grid
    // columns show, and whether the columns are fitted to their content.
    QString m_activeField;
    int m_markPosition = -1;
    std::vector<bool> m_columnShown;
    bool m_fitColumns = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace velka::lookup
