#pragma once
// The sort order of the report statements. Each statement's ORDER BY carries two
// named sections, "ORDEM_NUMERICA" (supplier code) and "ORDEM_ALFABETICA" (supplier
// name); exactly one of them is live and the other is commented out. The synthetic
// statement has nothing else in its ORDER BY, so it is only valid in that state.
#include <QString>

namespace velka::db {
class TQuery;
}

namespace velka::reports {

enum class ReportOrder {
    Numerica,   // "Numérica": by supplier code
    Alfabetica, // "Alfabética": by supplier name
};

// The statement text with the section of the chosen order enabled and the other
// disabled. Applying an order that is already in force gives the text unchanged.
QString applyReportOrder(const QString& sql, ReportOrder order);

// Rewrites the query's SQL text for the chosen order, as the report window's
// before-open handlers do just before each report query opens: the switch of
// each section (HabilitaSecaoSQL on the query). The text is written back even when
// nothing changed, which closes the query; parameter values survive, and a text
// already in the chosen order keeps its parameter list and prepared statement.
void applyReportOrder(velka::db::TQuery& query, ReportOrder order);

} // namespace velka::reports
