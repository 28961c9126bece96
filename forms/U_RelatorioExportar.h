#pragma once
// TF_RelatorioExportar: the export dialog ("Exportar"). The user picks the
// format ("Excel" or "PDF") and the path; "&Salvar" writes the query's rows to
// an xlsx file or the report to a PDF file. The exports run on a hidden
// printable report window of the dialog's own (F_Print_Form5), whose
// spreadsheet writer keeps its workbook while the dialog is open.
#include "forms/C_Consult_Form5.h"

#include <memory>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;

namespace Ui {
class TF_RelatorioExportar;
}

namespace velka::db {
class TQuery;
}
namespace velka::report {
class Report;
}

namespace velka::forms {

class TF_Print_Form5;

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QLabel* Label1 = nullptr;
    QComboBox* cxComboFormaExportar = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;
    QFileDialog* SaveDialog1 = nullptr; // child of the window

    // Set by exportar_relatorio before the dialog shows.
    db::TQuery* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0; // carried for derived dialogs; the exports here do not use it

    // The hidden window the exports run on; lives from FormCreate to FormDestroy.
    TF_Print_Form5* F_Print_Form5 = nullptr;

    void FormCreate(QObject* sender) override;
    void FormShow(QObject* sender) override;
    void FormDestroy(QObject* sender) override;
    void B_LocalizaClick(QObject* sender) override;
    virtual void b_arquivoClick(QObject* sender);

    // The item the format text names (compared without regard to case), -1 when none.
    int formatIndex() const;

private:
    std::unique_ptr<Ui::TF_RelatorioExportar> m_ui;
};

} // namespace velka::forms
