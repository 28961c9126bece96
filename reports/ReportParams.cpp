/*
 * Passes the filters of a run to a statement by parameter name; the aging variant goes through the
 * same routine with an adjusted copy of the filters and then adds the bucket edges, so a parameter
 * added to the common routine is set on the aging statement too.
 */
#include "reports/ReportParams.h"

#include "platform/db/TQuery.h"

namespace velka::reports {

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

} // namespace

void setReportParams(db::TQuery& query, const ReportFilters& filters)
{
    query.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(filters.codigoEmpresa);
    query.ParamByName(QStringLiteral("codigo_fornecedor")).setAsFloat(filters.codigoFornecedor);
    query.ParamByName(QStringLiteral("empenho")).setAsFloat(filters.empenho);
    query.ParamByName(QStringLiteral("data_inicial")).setAsDate(filters.dataInicial);
    query.ParamByName(QStringLiteral("data_final")).setAsDate(filters.dataFinal);
    query.ParamByName(QStringLiteral("data_base")).setAsDate(filters.dataBase);
    query.ParamByName(QStringLiteral("filtra_rede")).setAsFloat(filters.filtraRede ? 1 : 0);
    query.ParamByName(QStringLiteral("pendente")).setAsString(flag(filters.pendentes));
    query.ParamByName(QStringLiteral("compensado")).setAsString(flag(filters.compensados));
}

void setAgingParams(db::TQuery& query, const ReportFilters& filters, const AgingBuckets& buckets)
{
    // A copy, since the caller's filters are const and keep their own two classifications for the
    // other forms.
    ReportFilters pending = filters;
    pending.pendentes = true;
    pending.compensados = false;
    setReportParams(query, pending);
    buckets.bind(query);
}

} // namespace velka::reports
