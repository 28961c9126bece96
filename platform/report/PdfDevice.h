#pragma once
// The PDFFile device: generates a report straight into a PDF file, page by page.
#include <QString>

namespace velka::report {

class Report;

class PdfDevice {
public:
    // Writes every page of a new run of the report to `path`; returns the page
    // count. A failure leaves no file.
    static int write(Report& report, const QString& path);
};

} // namespace velka::report
