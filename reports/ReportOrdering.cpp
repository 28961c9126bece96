#include "reports/ReportOrdering.h"

#include "platform/db/TQuery.h"
#include "datamodule/SecaoSQL.h"

namespace velka::reports {

QString applyReportOrder(const QString& sql, ReportOrder order)
{
    // One switch per section, each from its own option, so that every open derives the
    // order from the current choice alone whatever state the text was left in.
    QString text = HabilitaSecaoSQL(sql, {QStringLiteral("ORDEM_NUMERICA")}, order == ReportOrder::Numerica);
    return HabilitaSecaoSQL(text, {QStringLiteral("ORDEM_ALFABETICA")}, order == ReportOrder::Alfabetica);
}

void applyReportOrder(velka::db::TQuery& query, ReportOrder order)
{
    query.setSql(applyReportOrder(query.sqlText(), order));
}

} // namespace velka::reports
