#pragma once
// The parameters of the report statements, set from the filters of one run: the
// one binding of filters to statements, whoever runs them.
#include "reports/AgingBuckets.h"
#include "reports/ReportFilters.h"

namespace velka::db {
class TQuery;
}

namespace velka::reports {

// Every parameter of a report statement except the detail statement's "chave",
// by name: codes as numbers (0: all), the three dates, the network filter as 1 or
// 0, and the two classifications as "S" or "N".
void setReportParams(db::TQuery& query, const ReportFilters& filters);

// The aging statement's parameters: those of setReportParams for pending advances
// only (whatever the filters' two classifications say), and the buckets' edges.
void setAgingParams(db::TQuery& query, const ReportFilters& filters, const AgingBuckets& buckets);

} // namespace velka::reports
