/*
 * Readies a query for one report statement, giving it the text, the branch mode, the ordering hook
 * and the parameters, and leaves opening it to the caller.
 */
#include "tests/support/StatementRun.h"

#include "datamodule/DatabaseName.h"
#include "platform/db/TQuery.h"
#include "reports/ReportOrdering.h"
#include "reports/ReportParams.h"

namespace advancetest {

void prepareStatement(velka::db::TQuery& query, velka::reports::ReportStatement which,
                      const velka::reports::ReportFilters& filters)
{
    query.setDatabaseName(velka::kDataBaseName);
    query.setSql(velka::reports::statementLines(which));
    query.setParallelBranches(velka::reports::runsBranchesInParallel(which));
    const velka::reports::ReportOrder order = filters.ordem;
    // Captures the order by value: the hook runs when the caller opens the query, and the filters
    // passed here may be gone by then.
    query.BeforeOpen = [order](velka::db::TQuery& sender) { velka::reports::applyReportOrder(sender, order); };
    // The company list has no parameters; the aging statement takes the default buckets.
    if (which == velka::reports::ReportStatement::RelatorioAging)
        velka::reports::setAgingParams(query, filters, velka::reports::AgingBuckets{});
    else if (which != velka::reports::ReportStatement::Empresa)
        velka::reports::setReportParams(query, filters);
}

} // namespace advancetest
