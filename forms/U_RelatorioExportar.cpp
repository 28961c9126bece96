/*
 * Collects a target path and a format, then hands either the query's rows or the report to a
 * second form that does the writing. The constructor fits the designer's widgets into the
 * inherited search form, and FormCreate must run before a save because it creates the form both
 * exports call. The query and report pointers are set by the caller, and each is checked only when
 * its own format is chosen.
 */
#include "forms/U_RelatorioExportar.h"

#include "forms/C_Print_Form5.h"
#include "forms/CreateForm.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"

#include "ui_U_RelatorioExportar.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace velka::forms {

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent)
    , m_ui(std::make_unique<Ui::TF_RelatorioExportar>())
{
    // Must come before the pointer copies below, since it creates the widgets they point to.
    m_ui->setupUi(this);
    Label1 = m_ui->Label1;
    cxComboFormaExportar = m_ui->cxComboFormaExportar;
    Label11 = m_ui->Label11;
    caminho = m_ui->caminho;
    b_arquivo = m_ui->b_arquivo;

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();

    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QGridLayout(clientArea()); // owned by the client area
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(cxComboFormaExportar, 0, 1, Qt::AlignLeft);
    layout->addWidget(Label11, 1, 0);
    layout->addWidget(caminho, 1, 1);
    layout->addWidget(b_arquivo, 1, 2);
    // Column 3 and row 2 hold no widget, so they take up the spare space and keep the fields
    // together at the top left.
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(2, 1);

    SaveDialog1 = new QFileDialog(this); // child of the window
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite); // the exports ask where they must

    connectGuarded(b_arquivo, &QToolButton::clicked, this, [this](auto&&...) { b_arquivoClick(b_arquivo); });
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Runs in the destructor body, while this class's members and the base part still exist. The
    // qualified name fixes the call to this class's version.
    Application::instance().guarded(this, [this] { TF_RelatorioExportar::FormDestroy(this); });
}

void TF_RelatorioExportar::FormCreate(QObject* sender)
{
    TF_Consult_Form5::FormCreate(sender);
    F_Print_Form5 = createForm<TF_Print_Form5>();
    F_Print_Form5->setObjectName(QStringLiteral("F_Print_Form5"));
}

void TF_RelatorioExportar::FormShow(QObject* sender)
{
    TF_Consult_Form5::FormShow(sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject*)
{
    // The base FormDestroy runs from the base destructor.
    if (F_Print_Form5) {
        Application::instance().release(F_Print_Form5);
        // Clearing the pointer makes a second FormDestroy call do nothing, so the form is released
        // once.
        F_Print_Form5 = nullptr;
    }
}

int TF_RelatorioExportar::formatIndex() const
{
    return cxComboFormaExportar->findText(cxComboFormaExportar->currentText(), Qt::MatchFixedString);
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    // Cancelling leaves the path already in the box as it was.
    if (SaveDialog1->exec() == QDialog::Accepted && !SaveDialog1->selectedFiles().isEmpty())
        caminho->setText(QDir::toNativeSeparators(SaveDialog1->selectedFiles().constFirst()));
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* sender)
{
    TF_Consult_Form5::B_LocalizaClick(sender);
    if (caminho->text().isEmpty()) {
        ui::information(QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    if (!F_Print_Form5)
        throw Exception(QStringLiteral("A janela de exportação não foi criada"));
    // Index 0 takes the spreadsheet branch; any other result, including -1 for text that matches
    // no item, takes the PDF branch.
    if (formatIndex() != 0) {
        if (!ppRelatorio)
            throw Exception(QStringLiteral("Não há relatório para exportar"));
        // The suffix is appended as is, so a typed "jan" is written to "jan.pdf", while the
        // spreadsheet branch passes the path unchanged.
        F_Print_Form5->exportar_pdf(*ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
    } else {
        if (!Q_Registro)
            throw Exception(QStringLiteral("Não há consulta para exportar"));
        F_Print_Form5->exportar_excel2(*Q_Registro, caminho->text());
    }
}

} // namespace velka::forms
