#pragma once
// A table model over a TQuery for grids: one column per field, headers from the
// fields' display labels, rows fetched from the query as the view scrolls.
// Edits go to the query's cached rows (only columns made editable).
#include "platform/db/DbExport.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

namespace velka::db {

class TQuery;

class VELKA_DB_EXPORT QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(TQuery* query, QObject* parent = nullptr);

    TQuery* query() const { return m_query; }
    // Columns a view may edit (the query must have cached updates on).
    void setEditableColumns(const QSet<int>& columns) { m_editable = columns; }
    // Rows read per fetchMore call.
    void setFetchBatch(int rows) { m_batch = rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void reset();
    void onRowsFetched(int first, int last);
    void onRowChanged(int row);

    QPointer<TQuery> m_query;
    QSet<int> m_editable;
    int m_rows = 0;
    int m_columns = 0;
    int m_batch = 256;
    bool m_fetching = false;
};

} // namespace velka::db
