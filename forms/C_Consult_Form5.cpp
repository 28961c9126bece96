/*
 * Adds four consultation commands to the base window's bar and gives derived windows a printer
 * dialog and sorting by column title. Of the four buttons only B_Localiza is connected here. A
 * title click bound by bindTitleSort passes through the guarded dispatch to CliqueTitulo, which
 * looks up the query and field behind the column and sorts that query.
 */
#include "forms/C_Consult_Form5.h"

#include "forms/GridSource.h"
#include "forms/TitleSort.h"
#include "platform/ui/Application.h"

#include "ui_C_Consult_Form5.h"

#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>

namespace velka::forms {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent)
    , m_ui(std::make_unique<Ui::TF_Consult_Form5>())
{
    m_ui->setupUi(this);
    ToolButton1 = m_ui->ToolButton1;
    B_Localiza = m_ui->B_Localiza;
    b_detalhe = m_ui->b_detalhe;
    b_imprime = m_ui->b_imprime;
    b_grafico = m_ui->b_grafico;

    // Changes this one flag and keeps those the base window has set.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    addCommand(ToolButton1);
    for (QToolButton* button : {B_Localiza, b_detalhe, b_imprime, b_grafico}) {
        styleCommandButton(button);
        addCommand(button);
    }
    // Hidden but already placed in the bar, so a derived window only has to show it.
    b_grafico->hide();

    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](auto&&...) { B_LocalizaClick(B_Localiza); });
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

QPrintDialog* TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printer = std::make_unique<QPrinter>();
        // The dialog works on m_printer, which outlives each run of it, so the settings chosen
        // there remain for the next use.
        m_printDialog = new QPrintDialog(m_printer.get(), this); // child of the window
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    // The exit handlers run inside the focus change, each through the guarded
    // dispatch, so a failure there reaches the error handler and we go on.
    if (QWidget* active = focusWidget())
        active->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(QTableView* grid, int column)
{
    const GridColumnSource source = gridColumnSource(grid, column);
    sortQueryBy(*source.query, source.fieldName);
}

void TF_Consult_Form5::bindTitleSort(QTableView* grid)
{
    // The header emits sectionClicked only while its sections are clickable. The index it delivers
    // is the logical one, so sorting stays right after columns have been moved.
    grid->horizontalHeader()->setSectionsClickable(true);
    connectGuarded(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this, grid](int logicalIndex) { CliqueTitulo(grid, logicalIndex); });
}

} // namespace velka::forms
