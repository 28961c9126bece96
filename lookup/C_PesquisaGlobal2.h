#pragma once
// TF_PesquisaGlobal2: the older sibling of TF_PesquisaGlobal5. It wraps the
// caller's statement the same way and searches and sorts the same way, but a
// search never closes the dialog on its own, there is no order column, no
// ROWID handling and no form Tag.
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
class TF_PesquisaGlobal2;
}

namespace velka::db {
class QueryTableModel;
class TQuery;
} // namespace velka::db

namespace velka::lookup {

class TF_PesquisaGlobal2 : public LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // As TF_PesquisaGlobal5::Open without the order column; DefaultOperator
    // counts in this dialog's list ("Contendo" first).
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    QString Predicado(const QString& operador, const QString& valor) const;

    void FormShow(QObject* sender) override;
    virtual void B_PesquisaClick(QObject* sender);
    virtual void Pesquisar1Click(QObject* sender);
    virtual void Localizar1Click(QObject* sender);
    virtual void Word_SearchKeyDown(QObject* sender, int key);
    virtual void DBGrid1DblClick(QObject* sender);
    virtual void DBGrid1KeyDown(QObject* sender, int key);
    virtual void DBGrid1TitleClick(int column);

    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    QAction* Localizar1 = nullptr;

protected:
    bool controlKeyDown(QWidget* control, QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal2> m_ui;
    db::QueryTableModel* m_model = nullptr; // child of the window
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace velka::lookup
