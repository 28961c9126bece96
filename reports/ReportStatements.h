#pragma once
// The statement texts of the supplier advance report, kept as .sql files beside the
// report window and compiled into the library as a Qt resource.
#include "platform/core/DataNumber.h"

#include <QString>
#include <QStringList>

namespace velka::reports {

enum class ReportStatement {
    Empresa,            // company list of the company combo
    Relatorio,          // analytic report: one row per advance
    SubRelatorio,       // analytic report: the documents of one advance
    RelatorioSintetico, // synthetic report: one row per supplier and company
    RelatorioAging,     // aging report: the pending balance per supplier and company in buckets of days open
};

// The query component's name for a statement ("Q_Relatorio").
QString statementName(ReportStatement which);

// The statement as the lines a query's SQL holds, exactly as stored (comments and
// ordering sections included; no trailing empty line).
QStringList statementLines(ReportStatement which);

// Whether the statement's document branches (its UNION ALL) run side by side on
// the embedded database (TQuery::setParallelBranches): the analytic report's main
// statement, which computes for seconds on a large database before the preview's
// first page. The synthetic statement runs whole: side by side it gained a seventh
// of its time and took half as much processor time again, growing faster than
// the database (the second connection reads through a small page cache).
bool runsBranchesInParallel(ReportStatement which);

// What a numeric result column of the report statements holds: Money for the
// amounts (all in national currency; the aging buckets FAIXA_* too), Percent for PERCENTUAL, Plain for codes and
// keys and any name the statements do not have. Names match without regard to case.
NumberKind columnNumberKind(const QString& column);

} // namespace velka::reports
