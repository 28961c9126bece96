#pragma once
// Where a grid column's data comes from: the query behind the grid's model and
// the result column (field) the grid column shows.
#include <QString>

class QTableView;

namespace velka::db {
class TQuery;
}

namespace velka::forms {

struct GridColumnSource {
    db::TQuery* query = nullptr;
    QString fieldName;
};

// Throws velka::Exception when the grid does not show a query.
GridColumnSource gridColumnSource(const QTableView* grid, int column);

} // namespace velka::forms
