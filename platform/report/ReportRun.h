#pragma once
// One generation of a report: walks the pipelines and lays the bands out into
// pages, one page per call, so a viewer can show page 1 at once and a file
// device can write and drop each page as it comes.
#include "platform/report/PageDocument.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace velka::report {

class Report;

class ReportRun {
public:
    // A run that prints printTime as its date and time (Report::now() when not valid).
    explicit ReportRun(Report& report, const QDateTime& printTime = QDateTime());
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    // Lays out the next page; nullptr once the report is complete. Errors of
    // pipelines and event handlers pass through and end the run. Throws when
    // another run of the same report started since (the run is stale).
    std::unique_ptr<Page> nextPage();
    bool finished() const;
    // Another run of the same report started since this one.
    bool stale() const;
    // Pages laid out so far.
    int pagesProduced() const;
    // Outline nodes of the pages laid out so far.
    const std::vector<OutlineNode>& outline() const;
    QDateTime printTime() const;
    // The total printed by page-count variables (0: unknown, printed empty).
    void setTotalPages(int total);
    Report& report() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace velka::report
