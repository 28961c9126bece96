#pragma once
// The non-visual part of the supplier advance report: the five queries on
// "Data_Base", the four report pipelines over them, the analytic (ppReport1),
// synthetic (ppReport2) and aging (ppReport3) layouts, and the handlers of their
// events. The
// report window and the velka-report program both run the report through this
// one piece; each supplies the filters of a run (currentFilters), the window
// from its controls at the moment a handler asks, the program from its options.
#include "platform/db/TQuery.h"
#include "platform/report/QueryPipeline.h"
#include "reports/AgingBuckets.h"
#include "reports/ReportFilters.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace velka::report {
class CheckBox;
class DBCalc;
class Image;
class Label;
class Report;
} // namespace velka::report

namespace velka::reports {

class AdvanceReportModule {
public:
    AdvanceReportModule();
    virtual ~AdvanceReportModule();
    AdvanceReportModule(const AdvanceReportModule&) = delete;
    AdvanceReportModule& operator=(const AdvanceReportModule&) = delete;

    // The filters every handler reads. The default returns those last given to
    // setFilters; the report window reads its controls instead.
    virtual ReportFilters currentFilters();
    void setFilters(const ReportFilters& filters) { m_filters = filters; }

    // Steps of a run shared by the window and the program: the chosen form's
    // statement closed, its parameters set from the filters, the chosen report's
    // header check boxes set; returns that report, ready to print on any device.
    report::Report& prepareRun(const ReportFilters& filters);

    // The statement and the report of a form. The aging form counts pending
    // advances only, whatever the filters' Pendentes and Compensados say.
    db::TQuery& mainQuery(ReportForm form);
    report::Report& reportFor(ReportForm form) const;

    // Closes the detail statement, sets the run's parameters and the advance's
    // key, and opens it.
    void openDetail(const ReportFilters& filters, double chave);

    // --- components ---
    db::TQuery Q_Empresa;
    db::TQuery Q_Relatorio;
    db::TQuery Q_SubRelatorio;
    db::TQuery Q_RelatorioSintetico;
    db::TQuery Q_RelatorioAging;
    report::QueryPipeline ppDBPipeline1{Q_Relatorio};
    report::QueryPipeline ppDBPipeline2{Q_RelatorioSintetico};
    report::QueryPipeline ppDBPipeline3{Q_SubRelatorio};
    report::QueryPipeline ppDBPipeline4{Q_RelatorioAging};
    std::unique_ptr<report::Report> ppReport1;
    std::unique_ptr<report::Report> ppReport2;
    std::unique_ptr<report::Report> ppReport3;

    // The aging report's buckets, from ppReport3's option "aging-buckets".
    const AgingBuckets& agingBuckets() const { return m_buckets; }

    // --- handlers ---
    // Before each report statement opens: the order of the filters.
    virtual void Q_RelatorioBeforeOpen(db::TQuery& sender);
    virtual void Q_SubRelatorioBeforeOpen(db::TQuery& sender);
    virtual void Q_RelatorioSinteticoBeforeOpen(db::TQuery& sender);
    virtual void Q_RelatorioAgingBeforeOpen(db::TQuery& sender);
    // After the aging statement opens: its bucket columns named after the buckets.
    virtual void Q_RelatorioAgingAfterOpen(db::TQuery& sender);
    // Each time a report is generated: the logo (once per image) and the user label.
    virtual void ppReport1BeforePrint();
    virtual void ppReport2BeforePrint();
    // The aging report: logo, user, bucket headings; its summary: the two charts.
    virtual void ppReport3BeforePrint();
    virtual void ppSummaryBand3BeforePrint();
    // Before each advance of the analytic report: that advance's documents.
    virtual void ppDetailBand1BeforePrint();
    virtual void ppGroupFooterBand1AfterPrint();
    virtual void ppGroupFooterBand2BeforePrint();
    // The supplier and the grand balance of the analytic report.
    virtual void Variable1OnCalc(QVariant& value);
    virtual void Variable2OnCalc(QVariant& value);

private:
    void wireEvents();
    // The logo into the image once in the image's life; the user into the label every run.
    static void reportStart(report::Image& logo, report::Label& user);
    static void setHeaderChecks(report::CheckBox& pendentes, report::CheckBox& compensados, const ReportFilters& filters);

    ReportFilters m_filters;
    AgingBuckets m_buckets;
    report::DBCalc* m_calc1 = nullptr;
    report::DBCalc* m_calc2 = nullptr;
    report::DBCalc* m_calc3 = nullptr;
    report::DBCalc* m_calc4 = nullptr;
    report::DBCalc* m_calc7 = nullptr;
    report::DBCalc* m_calc8 = nullptr;
};

} // namespace velka::reports
