#pragma once
// TF_PesquisaGlobal: a lookup over a statement that the caller places in Query.
// The statement compares a column with the string parameter WordSearch by LIKE;
// the dialog fills that parameter from the search word (upper-cased, with its
// percent wildcards by the chosen mode) and never writes the word into the
// text. A column title click sorts by that column, alternating ascending and
// descending. OK returns one column of the current row and keeps every column
// of that row for GetResults.
#include "lookup/LookupDialog.h"

#include <QVariant>
#include <QVariantList>

#include <memory>

class QAction;
class QLabel;
class QRadioButton;
class QTableView;
class QToolButton;

namespace Ui {
class TF_PesquisaGlobal;
}

namespace velka::db {
class QueryTableModel;
class TQuery;
} // namespace velka::db

namespace velka::lookup {

class TF_PesquisaGlobal : public LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // 1-based column returned by Open.
    int ResultField = 1;
    // Search area shown (and WordSearch filled) or hidden.
    bool WordSearch = false;

    // Shows the dialog. After OK the value of column ResultField of the current
    // row (and every column kept for GetResults); otherwise a null QVariant.
    // Failures (the statement rejected) leave the call.
    QVariant Open();
    // Column `index` (1-based) of the row chosen at the last OK; a null QVariant
    // outside 1..the number of columns of that row.
    QVariant GetResults(int index) const;

    // The value bound to WordSearch for a search word by the chosen mode.
    QString wordSearchValue(const QString& word) const;

    void FormShow(QObject* sender) override;
    virtual void B_PesquisaClick(QObject* sender);
    virtual void Pesquisar1Click(QObject* sender);
    virtual void Pesquisar2Click(QObject* sender);
    virtual void DBGrid1DblClick(QObject* sender);
    virtual void DBGrid1TitleClick(int column);

    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QToolButton* B_Pesquisa = nullptr;
    QTableView* DBGrid1 = nullptr;
    QAction* Pesquisar2 = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void bindWordSearch();

    std::unique_ptr<Ui::TF_PesquisaGlobal> m_ui;
    db::QueryTableModel* m_model = nullptr; // child of the window
    QVariantList Results;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace velka::lookup
