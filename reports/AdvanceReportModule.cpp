/*
 * Holds the queries, layouts and event handlers behind three reports: an analytic one with a
 * detail query for each row, a synthetic one, and an aging one with charts. The constructor
 * prepares the queries, loads the layouts, links the pipelines and then wires the events. For a
 * run, prepareRun picks the query and report of the chosen form and sets the parameters, without
 * opening the query. Opening it applies the sort order through a BeforeOpen handler, and printing
 * fires the handlers that fill labels, details and totals.
 */
#include "reports/AdvanceReportModule.h"

#include "datamodule/DatabaseName.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Report.h"
#include "datamodule/U_Funcoes.h"
#include "reports/ReportParams.h"
#include "reports/ReportStatements.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <map>
#include <mutex>

// The layouts live in a static library's resource, which nothing registers at
// load time unless the library asks before the first read.
static void initLayoutResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays at file level.
    // call_once keeps the registration single even when modules are built on several threads.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(advance_layouts); });
}

namespace velka::reports {

namespace {

const QString& kDatabase = velka::kDataBaseName;

std::unique_ptr<report::Report> loadLayout(const QString& name)
{
    initLayoutResources();
    return report::Report::load(QStringLiteral(":/reports/layouts/%1.report").arg(name));
}

void prepareQuery(db::TQuery& query, ReportStatement which)
{
    query.setObjectName(statementName(which));
    query.setDatabaseName(kDatabase);
    query.setSql(statementLines(which));
    query.setParallelBranches(runsBranchesInParallel(which));
}

} // namespace

AdvanceReportModule::AdvanceReportModule()
{
    prepareQuery(Q_Empresa, ReportStatement::Empresa);
    prepareQuery(Q_Relatorio, ReportStatement::Relatorio);
    prepareQuery(Q_SubRelatorio, ReportStatement::SubRelatorio);
    prepareQuery(Q_RelatorioSintetico, ReportStatement::RelatorioSintetico);
    prepareQuery(Q_RelatorioAging, ReportStatement::RelatorioAging);

    ppReport1 = loadLayout(QStringLiteral("ppReport1"));
    ppReport2 = loadLayout(QStringLiteral("ppReport2"));
    ppReport3 = loadLayout(QStringLiteral("ppReport3"));
    // The buckets are parsed from an option of the aging layout, so ppReport3 must be loaded
    // first.
    m_buckets = AgingBuckets::parse(ppReport3->option(QStringLiteral("aging-buckets")));
    ppReport1->setDataPipeline(QStringLiteral("ppDBPipeline1"), &ppDBPipeline1);
    ppReport1->setDataPipeline(QStringLiteral("ppDBPipeline3"), &ppDBPipeline3);
    ppReport2->setDataPipeline(QStringLiteral("ppDBPipeline2"), &ppDBPipeline2);
    ppReport3->setDataPipeline(QStringLiteral("ppDBPipeline4"), &ppDBPipeline4);

    // These pointers refer to elements of ppReport1 and spare the OnCalc handlers a lookup by
    // name. They must be fetched again if that report is ever replaced.
    m_calc1 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc1"));
    m_calc2 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc2"));
    m_calc3 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc3"));
    m_calc4 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc4"));
    m_calc7 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc7"));
    m_calc8 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc8"));

    // Comes last because it attaches handlers to bands and elements of the loaded reports.
    wireEvents();
}

AdvanceReportModule::~AdvanceReportModule() = default;

// Each lambda captures this, so the module must stay at its address while its queries and reports
// can fire events.
void AdvanceReportModule::wireEvents()
{
    // Virtual handlers reached through the object, so a derived window's own
    // handler of the same name is the one that runs.
    Q_Relatorio.BeforeOpen = [this](db::TQuery& sender) { Q_RelatorioBeforeOpen(sender); };
    Q_SubRelatorio.BeforeOpen = [this](db::TQuery& sender) { Q_SubRelatorioBeforeOpen(sender); };
    Q_RelatorioSintetico.BeforeOpen = [this](db::TQuery& sender) { Q_RelatorioSinteticoBeforeOpen(sender); };
    Q_RelatorioAging.BeforeOpen = [this](db::TQuery& sender) { Q_RelatorioAgingBeforeOpen(sender); };
    Q_RelatorioAging.AfterOpen = [this](db::TQuery& sender) { Q_RelatorioAgingAfterOpen(sender); };

    ppReport1->setBeforePrint([this] { ppReport1BeforePrint(); });
    ppReport2->setBeforePrint([this] { ppReport2BeforePrint(); });
    ppReport3->setBeforePrint([this] { ppReport3BeforePrint(); });
    ppReport3->band(QStringLiteral("ppSummaryBand3")).setBeforePrint([this] { ppSummaryBand3BeforePrint(); });
    ppReport1->band(QStringLiteral("ppDetailBand1")).setBeforePrint([this] { ppDetailBand1BeforePrint(); });
    ppReport1->band(QStringLiteral("ppGroupFooterBand1")).setAfterPrint([this] { ppGroupFooterBand1AfterPrint(); });
    ppReport1->band(QStringLiteral("ppGroupFooterBand2")).setBeforePrint([this] { ppGroupFooterBand2BeforePrint(); });
    ppReport1->element<report::Variable>(QStringLiteral("ppVariable1")).setOnCalc([this](QVariant& value) {
        Variable1OnCalc(value);
    });
    ppReport1->element<report::Variable>(QStringLiteral("ppVariable2")).setOnCalc([this](QVariant& value) {
        Variable2OnCalc(value);
    });
}

// Handlers ask for the filters at each event, so a change to m_filters shows at the next opening
// or detail row.
ReportFilters AdvanceReportModule::currentFilters()
{
    return m_filters;
}

db::TQuery& AdvanceReportModule::mainQuery(ReportForm form)
{
    switch (form) {
    case ReportForm::Analitico: return Q_Relatorio;
    case ReportForm::Sintetico: return Q_RelatorioSintetico;
    // Aging leaves the switch for the final return, which also serves a value outside the enum.
    // reportFor is built the same way, and the two must keep pairing each form with its own query
    // and report.
    case ReportForm::Aging: break;
    }
    return Q_RelatorioAging;
}

report::Report& AdvanceReportModule::reportFor(ReportForm form) const
{
    switch (form) {
    case ReportForm::Analitico: return *ppReport1;
    case ReportForm::Sintetico: return *ppReport2;
    case ReportForm::Aging: break;
    }
    return *ppReport3;
}

void AdvanceReportModule::setHeaderChecks(report::CheckBox& pendentes, report::CheckBox& compensados,
                                          const ReportFilters& filters)
{
    pendentes.setChecked(filters.pendentes);
    compensados.setChecked(filters.compensados);
}

report::Report& AdvanceReportModule::prepareRun(const ReportFilters& filters)
{
    db::TQuery& query = mainQuery(filters.forma);
    // Closed first, so that the next opening runs with the new parameters and fires BeforeOpen
    // again.
    query.Close();
    report::Report& chosen = reportFor(filters.forma);
    // The aging form takes the buckets along with the filters, and no header check boxes are set
    // for it.
    if (filters.forma == ReportForm::Aging) {
        setAgingParams(query, filters, m_buckets);
        return chosen;
    }
    setReportParams(query, filters);
    if (filters.forma == ReportForm::Analitico)
        setHeaderChecks(chosen.element<report::CheckBox>(QStringLiteral("myCheckBox1")),
                        chosen.element<report::CheckBox>(QStringLiteral("myCheckBox2")), filters);
    else
        setHeaderChecks(chosen.element<report::CheckBox>(QStringLiteral("myCheckBox3")),
                        chosen.element<report::CheckBox>(QStringLiteral("myCheckBox4")), filters);
    return chosen;
}

// Reopens the detail query for one main row: the shared filters are set first, then the row's key,
// and Open fires the handler that applies the order.
void AdvanceReportModule::openDetail(const ReportFilters& filters, double chave)
{
    Q_SubRelatorio.Close();
    setReportParams(Q_SubRelatorio, filters);
    Q_SubRelatorio.ParamByName(QStringLiteral("chave")).setAsFloat(chave);
    Q_SubRelatorio.Open();
}

// --- handlers ---

void AdvanceReportModule::Q_RelatorioBeforeOpen(db::TQuery& sender)
{
    // The order comes from currentFilters() at the moment of opening, not from the filters given
    // to prepareRun, so both must carry the same order.
    applyReportOrder(sender, currentFilters().ordem);
}

void AdvanceReportModule::Q_SubRelatorioBeforeOpen(db::TQuery& sender)
{
    applyReportOrder(sender, currentFilters().ordem);
}

void AdvanceReportModule::Q_RelatorioSinteticoBeforeOpen(db::TQuery& sender)
{
    applyReportOrder(sender, currentFilters().ordem);
}

void AdvanceReportModule::Q_RelatorioAgingBeforeOpen(db::TQuery& sender)
{
    applyReportOrder(sender, currentFilters().ordem);
}

void AdvanceReportModule::Q_RelatorioAgingAfterOpen(db::TQuery& sender)
{
    // Waits for AfterOpen because the columns to label come with the opened result.
    m_buckets.labelColumns(sender);
}

void AdvanceReportModule::reportStart(report::Image& logo, report::Label& user)
{
    // The tag marks the image as tried, so the logo is read once in the image's
    // life whether the picture came or not.
    if (logo.isVisible() && logo.tag() == 0) {
        // A hidden image does not get here: it keeps tag 0 and is tried at a later start if
        // visible by then.
        logo.setTag(1);
        try {
            if (const auto picture = BuscaLogotipoEmpresa())
                logo.setPicture(*picture);
        } catch (...) {
            // A logo that cannot be read leaves the image empty; the report prints on.
        }
    }
    // Outside the try block, so an error while reading the user name leaves the handler, unlike
    // one from the logo.
    user.setText(QStringLiteral("Usuário: ") + BuscaUsuarioBanco());
}

void AdvanceReportModule::ppReport1BeforePrint()
{
    reportStart(ppReport1->element<report::Image>(QStringLiteral("ppImage2")),
                ppReport1->element<report::Label>(QStringLiteral("ppNomeUsuario2")));
}

void AdvanceReportModule::ppReport2BeforePrint()
{
    reportStart(ppReport2->element<report::Image>(QStringLiteral("ppImage1")),
                ppReport2->element<report::Label>(QStringLiteral("ppNomeUsuario1")));
}

void AdvanceReportModule::ppReport3BeforePrint()
{
    reportStart(ppReport3->element<report::Image>(QStringLiteral("ppImage3")),
                ppReport3->element<report::Label>(QStringLiteral("ppNomeUsuario3")));
    // Labels count from 1 and buckets from 0: bucket 0 goes into ppLabelFaixa1.
    for (int b = 0; b < AgingBuckets::kCount; ++b)
        ppReport3->element<report::Label>(QStringLiteral("ppLabelFaixa%1").arg(b + 1)).setText(m_buckets.caption(b));
}

// Builds both charts from a single pass over the aging rows. Without rows, the first chart gets a
// zero bar for each bucket and the second gets no bars.
void AdvanceReportModule::ppSummaryBand3BeforePrint()
{
    // The rows have all been read: walk them again (the run keeps the row it
    // prints) for the totals of each bucket and of each supplier in every company.
    struct Supplier {
        QString label;
        double open = 0;
        std::vector<double> buckets = std::vector<double>(static_cast<size_t>(AgingBuckets::kCount), 0.0);
    };
    std::vector<double> totals(static_cast<size_t>(AgingBuckets::kCount), 0.0);
    // Keyed by supplier code, so a supplier's rows from several companies add up in one entry. The
    // ascending key order also settles ties in the ranking below.
    std::map<qint64, Supplier> suppliers;
    db::TQuery& q = Q_RelatorioAging;
    for (q.First(); !q.Eof(); q.Next()) {
        Supplier& s = suppliers[q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger()];
        // Overwritten on each row, so the last row read for a code gives the name shown.
        s.label = q.FieldByName(QStringLiteral("DESCRICAO_FORNECEDOR")).AsString();
        s.open += q.FieldByName(QStringLiteral("SALDO_ABERTO")).AsFloat();
        for (int b = 0; b < AgingBuckets::kCount; ++b) {
            const double value = q.FieldByName(AgingBuckets::statementColumn(b)).AsFloat();
            // A supplier with 100 in this bucket in one company and 50 in another ends at 150
            // here, and adds the same 150 to the bucket's total.
            s.buckets[static_cast<size_t>(b)] += value;
            totals[static_cast<size_t>(b)] += value;
        }
    }

    const QStringList captions = m_buckets.captions();
    auto& byBucket = ppReport3->element<report::Chart>(QStringLiteral("ppChart1"));
    byBucket.setTitle(QCoreApplication::translate("AgingReport", "Saldo em aberto por faixa de dias"));
    byBucket.setSeries(captions);
    std::vector<report::ChartBar> bucketBars;
    for (int b = 0; b < AgingBuckets::kCount; ++b) {
        // Each bar carries its value in its own series, so it takes that bucket's fill.
        std::vector<double> values(static_cast<size_t>(b) + 1, 0.0);
        // For bucket 2 the vector is {0, 0, total}: zeros for the earlier series and the value in
        // the third.
        values.back() = totals[static_cast<size_t>(b)];
        bucketBars.push_back({captions[b], std::move(values)});
    }
    byBucket.setBars(std::move(bucketBars));

    // The ten largest open balances; equal ones in the order of the supplier's code.
    std::vector<std::pair<qint64, const Supplier*>> ranked;
    // The pointers refer to entries of the map, so suppliers must outlive ranked and lose no entry
    // from here on.
    for (const auto& [code, supplier] : suppliers)
        ranked.emplace_back(code, &supplier);
    // Must be stable, since ranked arrives in ascending code order: codes 3, 7 and 9 with balances
    // 500, 900 and 500 come out as 7, 3, 9.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second->open > b.second->open;
    });
    // Without this test, resize would pad a shorter list with null supplier pointers, which the
    // loop below dereferences.
    if (ranked.size() > 10)
        ranked.resize(10);
    auto& top = ppReport3->element<report::Chart>(QStringLiteral("ppChart2"));
    top.setTitle(QCoreApplication::translate("AgingReport", "Os dez fornecedores com maior saldo em aberto"));
    top.setSeries(captions);
    std::vector<report::ChartBar> supplierBars;
    // The values keep bucket order, matching the series set from captions. They are copied because
    // the map is gone once the handler returns.
    for (const auto& entry : ranked)
        supplierBars.push_back({entry.second->label, entry.second->buckets});
    top.setBars(std::move(supplierBars));
}

// Relies on Q_Relatorio standing on the row about to print: its key selects the rows that the
// detail query is reopened with.
void AdvanceReportModule::ppDetailBand1BeforePrint()
{
    const ReportFilters filters = currentFilters();
    setHeaderChecks(ppReport1->element<report::CheckBox>(QStringLiteral("myCheckBox1")),
                    ppReport1->element<report::CheckBox>(QStringLiteral("myCheckBox2")), filters);
    openDetail(filters, Q_Relatorio.FieldByName(QStringLiteral("chave")).AsFloat());
}

void AdvanceReportModule::ppGroupFooterBand1AfterPrint() {}

void AdvanceReportModule::ppGroupFooterBand2BeforePrint() {}

// With ppDBCalc1 at 1000, ppDBCalc7 at 200 and ppDBCalc8 at 50, the variable shows 750.
void AdvanceReportModule::Variable1OnCalc(QVariant& value)
{
    value = m_calc1->value() - m_calc7->value() - m_calc8->value();
}

// The same subtraction on other totals: 900 in ppDBCalc2 less 300 in ppDBCalc3 and 100 in
// ppDBCalc4 gives 500.
void AdvanceReportModule::Variable2OnCalc(QVariant& value)
{
    value = m_calc2->value() - m_calc3->value() - m_calc4->value();
}

} // namespace velka::reports
