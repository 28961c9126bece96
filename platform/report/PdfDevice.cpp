/*
 * Takes pages one at a time from a new run of the report and writes each before asking for the
 * next.
 */
#include "platform/report/PdfDevice.h"

#include "platform/report/PdfWriter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/Cursor.h"

namespace velka::report {

int PdfDevice::write(Report& report, const QString& path, const std::function<void(int)>& progress)
{
    ui::ScopedHourglass hourglass;
    auto run = report.start();
    PdfWriter writer(path);
    writer.setTitle(report.documentName());
    writer.setCreationDate(run->printTime());
    while (auto page = run->nextPage()) {
        writer.writePage(*page);
        if (progress)
            progress(writer.pageCount());
    }
    // Asked for after the loop, once the pages have been laid out, and before finish(), which
    // writes it.
    if (report.outlineEnabled())
        writer.setOutline(run->outline());
    writer.finish();
    return writer.pageCount();
}

} // namespace velka::report
