#pragma once
// The statement texts of the supplier advance report, kept as .sql files beside the
// report window and compiled into the library as a Qt resource.
#include <QString>
#include <QStringList>

namespace velka::reports {

enum class ReportStatement {
    Empresa,            // company list of the company combo
    Relatorio,          // analytic report: one row per advance
    SubRelatorio,       // analytic report: the documents of one advance
    RelatorioSintetico, // synthetic report: one row per supplier and company
};

// The query component's name for a statement ("Q_Relatorio").
QString statementName(ReportStatement which);

// The statement as the lines a query's SQL holds, exactly as stored (comments and
// ordering sections included; no trailing empty line).
QStringList statementLines(ReportStatement which);

} // namespace velka::reports
