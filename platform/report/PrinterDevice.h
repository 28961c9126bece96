#pragma once
// The Printer device: paints the pages of a report on a QPrinter. The printer is
// made by a replaceable factory, so tests print to a PDF file.
#include <QPrinter>

#include <functional>
#include <memory>

class QWidget;

namespace velka::report {

class Report;

class PrinterDevice {
public:
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

    // Replaces how printers are made; an empty factory restores the default printer.
    static void setPrinterFactory(PrinterFactory factory);
    static std::unique_ptr<QPrinter> createPrinter();

    // Prints a new run of the report. When the report shows the print dialog the
    // user picks printer and page range first; false when the dialog was cancelled.
    // `progress` (optional) hears each page number as it is printed. The busy
    // cursor shows, and past a second a progress dialog over `dialogParent`; its
    // cancel drops the print job (false).
    static bool print(Report& report, QWidget* dialogParent = nullptr, const std::function<void(int)>& progress = {});
};

} // namespace velka::report
