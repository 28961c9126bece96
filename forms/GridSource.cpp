/*
 * Traces a grid column back to the query and field behind it; a null grid, another kind of model
 * or a model without a query ends in the same exception.
 */
#include "forms/GridSource.h"

#include "platform/core/Exceptions.h"
#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"

#include <QTableView>

namespace velka::forms {

GridColumnSource gridColumnSource(const QTableView* grid, int column)
{
    auto* model = grid ? qobject_cast<db::QueryTableModel*>(grid->model()) : nullptr;
    db::TQuery* query = model ? model->query() : nullptr;
    if (!query)
        throw Exception(QStringLiteral("The grid shows no query"));
    // The column indexes the fields directly: with three fields, 0 to 2 pass and 3 throws.
    if (column < 0 || column >= query->FieldCount())
        throw Exception(QStringLiteral("The grid has no column %1").arg(column));
    return {query, query->Fields(column).FieldName()};
}

} // namespace velka::forms
