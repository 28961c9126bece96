// The export routines of the printable report window: the export dialog, the
// spreadsheet exports (typed rows through the window's writer, or the
// cell-by-cell layout in a workbook of its own), the PDF export through the
// report's PDF device, and the opener of a written spreadsheet.
#include "forms/C_Print_Form5.h"

#include "forms/CreateForm.h"
#include "forms/LongDatabaseOperation.h"
#include "forms/SpreadsheetOpener.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/core/OutputFile.h"
#include "platform/db/TQuery.h"
#include "platform/report/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/xlsx/QueryExport.h"

#include <sys/stat.h>

namespace velka::forms {

namespace {

// Asked before a PDF or cell-by-cell export replaces a file; true to go on.
bool mayOverwrite(const QString& path)
{
    // The file as the writers reach it (OutputFile): the path's own bytes.
    struct stat st {};
    if (::stat(toNativePath(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return true;
    return ui::MessageBoxes::show({QString(),
                                   QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
                                   ui::MsgIcon::Warning, ui::MsgButtons::YesNo})
        == ui::MsgResult::Yes;
}

// Releases the dialog when the modal run ends, on every path.
struct ReleaseOnExit {
    QObject* object;
    ~ReleaseOnExit() { Application::instance().release(object); }
};

} // namespace

void TF_Print_Form5::exportar_relatorio(db::TQuery* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas)
{
    TF_RelatorioExportar* dialog = createForm<TF_RelatorioExportar>();
    ReleaseOnExit release{dialog};
    dialog->setObjectName(QStringLiteral("F_RelatorioExportar"));
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->exec();
}

void TF_Print_Form5::exportar_excel2(db::TQuery& Q_Registro, const QString& caminho)
{
    try {
        {
            LongDatabaseOperation wait(this, tr("Exportando..."));
            const bool done = wait.run([&] {
                xlsx::beginQueryExport(XLS, caminho);
                xlsx::writeQueryRows(Q_Registro, XLS.sheet(0));
            });
            if (!done) {
                XLS.discard(); // the user's cancel: nothing saved, nothing to say
                return;
            }
            XLS.save();
        }
        if (ui::MessageBoxes::show({QStringLiteral(".:: Processo Concluído ::."),
                                    QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                                    ui::MsgIcon::Question, ui::MsgButtons::YesNo})
            == ui::MsgResult::Yes)
            abrir_planilha(XLS.fileName());
    } catch (const std::exception&) {
        XLS.discard();
        ui::information(
            QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."));
    }
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const QString& caminho)
{
    if (!mayOverwrite(caminho))
        return;
    ppRelatorio.setDeviceType(report::DeviceType::PDFFile);
    ppRelatorio.setTextFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    {
        LongDatabaseOperation wait(this, tr("Exportando..."));
        if (!wait.run([&] { ppRelatorio.print(); }))
            return; // the user's cancel: the unfinished file is gone
    }
    ui::information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::exportar_excel(db::TQuery& Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (!mayOverwrite(caminho))
        return;
    xlsx::XlsxWriter workbook;
    workbook.setFileName(caminho);
    {
        LongDatabaseOperation wait(this, tr("Exportando..."));
        if (!wait.run([&] { xlsx::writeQueryCells(Q_Registro, workbook.sheet(0), NumeroTotalColunas); }))
            return; // the user's cancel: nothing saved
    }
    workbook.save();
    ui::information(QStringLiteral("Relatório exportado com sucesso"));
}

void TF_Print_Form5::abrir_planilha(const QString& fileName)
{
    if (!openSpreadsheet(fileName))
        ui::warning(QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                   "Verifique se algum destes softwares estão instalado!"),
                    QStringLiteral(".:: Advertência ::."));
}

} // namespace velka::forms
