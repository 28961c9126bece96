#pragma once
// The PDFFile device: generates a report straight into a PDF file, page by page.
#include <QString>

namespace velka::report {

class Report;

class PdfDevice {
public:
    // Writes every page of a new run of the report to `path`; returns the page
    // count. A failure (a write error, a database error part-way) leaves the
    // earlier file at path as it was and no temporary file (see OutputFile).
    static int write(Report& report, const QString& path);
};

} // namespace velka::report
