#pragma once
// The filters of one run of the supplier advance report, as the report window's
// controls hold them, and the checks the window makes on them before a run.
#include "reports/ReportOrdering.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>

namespace velka::reports {

enum class ReportForm {
    Analitico, // "Analítico": ppReport1 over Q_Relatorio, one line per advance
    Sintetico, // "Sintético": ppReport2 over Q_RelatorioSintetico, one line per supplier and company
    Aging,     // ppReport3 over Q_RelatorioAging: the pending balance per supplier and company by days open, and its chart
};

struct ReportFilters {
    double codigoEmpresa = 0;    // 0: every permitted company
    double codigoFornecedor = 0; // 0: every supplier
    double empenho = 0;          // accounting account; 0: every account
    QDate dataInicial;
    QDate dataFinal;
    QDate dataBase;
    bool filtraRede = false;     // "Utiliza Filtro de Fornecedores em Rede"
    bool pendentes = true;       // "Pendentes"
    bool compensados = false;    // "Compensados"
    ReportForm forma = ReportForm::Analitico;
    ReportOrder ordem = ReportOrder::Numerica;
};

// The message a run refuses with when the final date is before the initial one;
// empty when the period is fine (equal dates pass).
inline QString periodMessage(const ReportFilters& filters)
{
    if (filters.dataFinal < filters.dataInicial)
        return QCoreApplication::translate("TF_RelAcompanhamentoAdiantFornec", "A data inicial não pode ser maior que a final!");
    return {};
}

} // namespace velka::reports
