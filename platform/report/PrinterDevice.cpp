/*
 * Generates a report page by page and paints each page on a QPrinter, holding one page at a time.
 * The printer comes from the installed factory or the high-resolution default, and gets its page
 * layout from the report's settings before the optional dialog lets the user choose. Cancelling is
 * polled before each printed page and through the statement progress.
 */
#include "platform/report/PrinterDevice.h"

#include "platform/core/Exceptions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "platform/db/StatementProgress.h"
#include "platform/ui/LongOperation.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>

namespace velka::report {

namespace {

// A function-local static is built on first use, so a factory may be set even while other static
// objects are still being constructed.
PrinterDevice::PrinterFactory& factory()
{
    static PrinterDevice::PrinterFactory f;
    return f;
}

} // namespace

void PrinterDevice::setPrinterFactory(PrinterFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<QPrinter> PrinterDevice::createPrinter()
{
    if (factory())
        return factory()();
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

bool PrinterDevice::print(Report& report, QWidget* dialogParent, const std::function<void(int)>& progress)
{
    std::unique_ptr<QPrinter> printer = createPrinter();
    const PageSettings& settings = report.page();
    printer->setDocName(report.documentName());
    printer->setDuplex(QPrinter::DuplexNone);
    // Puts the origin at the paper's corner instead of the printable area, so page coordinates in
    // millimeters match the sheet.
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(QPageSize(settings.paper, QPageSize::Millimeter),
                                       settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // Zero means no limit: the range tests in the loop need a value above 0, so without a chosen
    // range the whole report prints.
    int fromPage = 0;
    int toPage = 0;
    if (report.showPrintDialog()) {
        QPrintDialog dialog(printer.get(), dialogParent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, 9999);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (printer->printRange() == QPrinter::PageRange) {
            fromPage = printer->fromPage();
            toPage = printer->toPage();
        }
    }

    // The busy cursor, and past a second a progress dialog that can cancel; the
    // window stays alive while the database computes.
    ui::LongOperation operation(dialogParent, QCoreApplication::translate("velka::report::PrinterDevice", "Imprimindo..."));
    // Declared after the operation its callback refers to, so it is destroyed first.
    db::StatementProgress statements([&operation] { return operation.step(); });
    auto run = report.start();
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão do relatório"));
    // Dots per millimeter, read after the dialog because the user may have picked a printer with
    // another resolution. At 1200 dpi this is about 47.24, so 210 mm span some 9921 dots.
    const double pxPerMm = printer->resolution() / 25.4;
    bool first = true;
    try {
        while (auto page = run->nextPage()) {
            // With a range of 3 to 5, pages 1 and 2 are still generated, as the run only moves
            // forward, and page 6 ends the loop.
            if (fromPage > 0 && page->number < fromPage)
                continue;
            if (toPage > 0 && page->number > toPage)
                break;
            if (!operation.step(-1, QCoreApplication::translate("velka::report::PrinterDevice", "Imprimindo página %1...")
                                        .arg(page->number)))
                break;
            // The painter already starts on a fresh sheet, so a break goes only between printed
            // pages. A flag is used because the first printed page may be number 3.
            if (!first)
                printer->newPage();
            first = false;
            if (progress)
                progress(page->number);
            PagePainter::paint(painter, *page, QPointF(0, 0), pxPerMm);
        }
    } catch (...) {
        if (!operation.cancelled())
            throw;
        // The cancel interrupted a statement: the print job is dropped below.
    }
    if (operation.cancelled()) {
        // Must come before end(), which would otherwise complete the job.
        printer->abort();
        painter.end();
        return false;
    }
    painter.end();
    return true;
}

} // namespace velka::report
