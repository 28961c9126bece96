#pragma once
// TF_Consult_Form5: a consultation window. Its command bar adds "&Localizar",
// "&Detalhes", "&Imprime" and the hidden "&Gráfico" (only "&Localizar" has a
// base handler: it takes the focus off the control being edited), it offers a
// printer dialog to derived windows, and CliqueTitulo sorts a grid over a query
// by the clicked column title.
#include "forms/C_Form5.h"

#include <memory>

class QFrame;
class QPrintDialog;
class QPrinter;
class QTableView;
class QToolButton;

namespace Ui {
class TF_Consult_Form5;
}

namespace velka::forms {

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame* ToolButton1 = nullptr;
    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;
    QToolButton* b_imprime = nullptr;
    QToolButton* b_grafico = nullptr;

    // The printer-selection dialog (default options), made on first use.
    QPrintDialog* PrintDialog1();

    // Takes the focus off the control being edited, so its exit handling
    // (validation, look-ups) runs first; an error there goes to the error
    // handler and does not stop the caller.
    virtual void B_LocalizaClick(QObject* sender);

    // Sorts the grid's query by the field of `column` (ascending). Errors while
    // reopening leave the call, the cursor restored.
    virtual void CliqueTitulo(QTableView* grid, int column);

    // Binds the grid's title clicks to CliqueTitulo.
    void bindTitleSort(QTableView* grid);

private:
    std::unique_ptr<Ui::TF_Consult_Form5> m_ui;
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr; // child of the window
};

} // namespace velka::forms
