#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the list of the accounting
// inconsistencies that the database recorded for an error of its online
// accounting integration, with a count in the grid's footer and a printout.
// The error translator creates it anew for each such error and releases it
// after the modal run.
#include "forms/C_Form5.h"

#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QTableView;
class QToolButton;

namespace Ui {
class TF_ProcessarContabilizacaoInconsistencia;
}

namespace velka::db {
class QueryTableModel;
class TQuery;
} // namespace velka::db

namespace velka::report {
class QueryPipeline;
class Report;
} // namespace velka::report

namespace velka::errors {

class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    // Opens Q_Inconsistencia; an error there leaves the constructor.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QFrame* ToolButton1 = nullptr;
    QToolButton* B_Imprime = nullptr;
    QTableView* cxGrid1DBTableView1 = nullptr;
    QLabel* FooterEmpresa = nullptr; // the "Total:" summary under the "Empresa" column
    db::TQuery* Q_Inconsistencia = nullptr;        // child of the window
    db::QueryTableModel* DS_Inconsistencia = nullptr; // child of the window

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    virtual void B_ImprimeClick(QObject* sender);
    virtual void RelatorioBeforePrint(QObject* sender);

    // The printout, loaded from its layout on first use.
    report::Report& Relatorio();

    // The text of the footer summary, e.g. "Total:1.234".
    QString footerText() const;

private:
    void showColumns();
    void updateFooter();
    void placeFooter();

    std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> m_ui;
    // Context of the grid and model connections: destroyed with this class's
    // part of the window, before the base windows tear the widgets down.
    QObject m_signals;
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<report::QueryPipeline> m_pipeline; // Q_Relatorio
};

} // namespace velka::errors
