#include "forms/GridSource.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QTableView>

namespace velka::forms {

GridColumnSource gridColumnSource(const QTableView* grid, int column)
{
    // Provisional: the model names its query in the "query" property and its
    // columns follow the query's fields.
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    auto* query = model ? qobject_cast<db::TQuery*>(model->property("query").value<QObject*>()) : nullptr;
    if (!query || column < 0 || column >= query->FieldCount())
        throw Exception(QStringLiteral("Grid has no query column %1").arg(column));
    return {query, query->Fields(column).FieldName()};
}

} // namespace velka::forms
