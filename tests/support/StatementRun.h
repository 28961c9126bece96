#pragma once
// A report statement readied the way the report runs it, for tests that read a
// statement's rows beside what the report made of them.
#include "reports/ReportFilters.h"
#include "reports/ReportStatements.h"

namespace velka::db {
class TQuery;
}

namespace advancetest {

// Sets the query up for the statement: on "Data_Base", the statement's stored
// text (its branches side by side where the report runs them so), the order of the filters switched in before each open, and every
// parameter but the detail statement's "chave" bound from the filters by the
// report's own binding (setReportParams; setAgingParams with the default buckets
// for the aging statement). The query is left closed.
void prepareStatement(velka::db::TQuery& query, velka::reports::ReportStatement which,
                      const velka::reports::ReportFilters& filters);

} // namespace advancetest
