#include "reports/AdvanceReportModule.h"

#include "datamodule/DatabaseName.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Report.h"
#include "datamodule/U_Funcoes.h"
#include "reports/ReportParams.h"
#include "reports/ReportStatements.h"

#include <QFile>

#include <mutex>

// The layouts live in a static library's resource, which nothing registers at
// load time unless the library asks before the first read.
static void initLayoutResources()
{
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

    ppReport1 = loadLayout(QStringLiteral("ppReport1"));
    ppReport2 = loadLayout(QStringLiteral("ppReport2"));
    ppReport1->setDataPipeline(QStringLiteral("ppDBPipeline1"), &ppDBPipeline1);
    ppReport1->setDataPipeline(QStringLiteral("ppDBPipeline3"), &ppDBPipeline3);
    ppReport2->setDataPipeline(QStringLiteral("ppDBPipeline2"), &ppDBPipeline2);

    m_calc1 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc1"));
    m_calc2 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc2"));
    m_calc3 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc3"));
    m_calc4 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc4"));
    m_calc7 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc7"));
    m_calc8 = &ppReport1->element<report::DBCalc>(QStringLiteral("ppDBCalc8"));

    wireEvents();
}

AdvanceReportModule::~AdvanceReportModule() = default;

void AdvanceReportModule::wireEvents()
{
    // Virtual handlers reached through the object, so a derived window's own
    // handler of the same name is the one that runs.
    Q_Relatorio.BeforeOpen = [this](db::TQuery& sender) { Q_RelatorioBeforeOpen(sender); };
    Q_SubRelatorio.BeforeOpen = [this](db::TQuery& sender) { Q_SubRelatorioBeforeOpen(sender); };
    Q_RelatorioSintetico.BeforeOpen = [this](db::TQuery& sender) { Q_RelatorioSinteticoBeforeOpen(sender); };

    ppReport1->setBeforePrint([this] { ppReport1BeforePrint(); });
    ppReport2->setBeforePrint([this] { ppReport2BeforePrint(); });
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

ReportFilters AdvanceReportModule::currentFilters()
{
    return m_filters;
}

db::TQuery& AdvanceReportModule::mainQuery(ReportForm form)
{
    return form == ReportForm::Analitico ? Q_Relatorio : Q_RelatorioSintetico;
}

report::Report& AdvanceReportModule::reportFor(ReportForm form) const
{
    return form == ReportForm::Analitico ? *ppReport1 : *ppReport2;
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
    query.Close();
    setReportParams(query, filters);
    report::Report& chosen = reportFor(filters.forma);
    if (filters.forma == ReportForm::Analitico)
        setHeaderChecks(chosen.element<report::CheckBox>(QStringLiteral("myCheckBox1")),
                        chosen.element<report::CheckBox>(QStringLiteral("myCheckBox2")), filters);
    else
        setHeaderChecks(chosen.element<report::CheckBox>(QStringLiteral("myCheckBox3")),
                        chosen.element<report::CheckBox>(QStringLiteral("myCheckBox4")), filters);
    return chosen;
}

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

void AdvanceReportModule::reportStart(report::Image& logo, report::Label& user)
{
    // The tag marks the image as tried, so the logo is read once in the image's
    // life whether the picture came or not.
    if (logo.isVisible() && logo.tag() == 0) {
        logo.setTag(1);
        try {
            if (const auto picture = BuscaLogotipoEmpresa())
                logo.setPicture(*picture);
        } catch (...) {
            // A logo that cannot be read leaves the image empty; the report prints on.
        }
    }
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

void AdvanceReportModule::ppDetailBand1BeforePrint()
{
    const ReportFilters filters = currentFilters();
    setHeaderChecks(ppReport1->element<report::CheckBox>(QStringLiteral("myCheckBox1")),
                    ppReport1->element<report::CheckBox>(QStringLiteral("myCheckBox2")), filters);
    openDetail(filters, Q_Relatorio.FieldByName(QStringLiteral("chave")).AsFloat());
}

void AdvanceReportModule::ppGroupFooterBand1AfterPrint() {}

void AdvanceReportModule::ppGroupFooterBand2BeforePrint() {}

void AdvanceReportModule::Variable1OnCalc(QVariant& value)
{
    value = m_calc1->value() - m_calc7->value() - m_calc8->value();
}

void AdvanceReportModule::Variable2OnCalc(QVariant& value)
{
    value = m_calc2->value() - m_calc3->value() - m_calc4->value();
}

} // namespace velka::reports
