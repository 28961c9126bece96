#pragma once
// TF_PesquisaGlobal5: the lookup dialog that fills code fields. The caller
// passes any SELECT statement; the dialog wraps it as an inline view, lists its
// rows, narrows them by one column, a comparison and a word, sorts them by a
// clicked column title, and returns one column of the row the user confirms.
//
// The statement held by Query (edited in place by the search and the sort):
//   SELECT * FROM (
//   <the caller's statement>
//   )
//   /* Clausula WHERE */
//   [the search line]
//   /* Clausula ORDER BY */
//   [the order line]
#include "lookup/LookupDialog.h"
#include "lookup/LookupSql.h"
#include "lookup/PgStyle.h"

#include <QVariant>

#include <memory>

class QAction;
class QComboBox;
class QRadioButton;
class QTableView;
class QToolButton;

namespace Ui {
class TF_PesquisaGlobal5;
}

namespace velka::db {
class QueryTableModel;
class TQuery;
} // namespace velka::db

namespace velka::lookup {

class TF_PesquisaGlobal5 : public LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Runs the lookup. ResultField: 1-based column whose value is returned;
    // DefaultField: 1-based column preselected for the search (a ROWID column
    // counts); DefaultOperator: 1-based entry of the operator list; OrderField:
    // the column the rows are first ordered by, or empty. After OK the value of
    // column ResultField of the current row as the database delivered it; after
    // any other close a null QVariant. Failures leave the call.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    QString Predicado(const QString& operador, const QString& valor) const;

    // Handlers (each runs guarded when an event calls it).
    void FormShow(QObject* sender) override;
    virtual void QueryAfterOpen(QObject* sender);
    virtual void B_LocalizaClick(QObject* sender);
    virtual void Pesquisar1Click(QObject* sender);
    virtual void Localizar1Click(QObject* sender);
    virtual void Word_SearchChange(QObject* sender);
    virtual void Word_SearchKeyDown(QObject* sender, int key);
    virtual void DBGrid1DblClick(QObject* sender);
    virtual void DBGrid1TitleClick(int column);

    // Components.
    QToolButton* B_Localiza = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    QAction* Localizar1 = nullptr;

protected:
    bool controlKeyDown(QWidget* control, QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:

    std::unique_ptr<Ui::TF_PesquisaGlobal5> m_ui;
    db::QueryTableModel* m_model = nullptr; // child of the window
};

// The shared instance, created when the library loads.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace velka::lookup
