/*
 * Presents a query's fetched rows to Qt views and passes edits back to the query. Cell values are
 * read from the query on demand; the model itself keeps only the row and column counts it has
 * announced. Those counts change in reset() and onRowsFetched(), both driven by the query's
 * signals, so fetchMore() merely asks for rows and leaves announcing them to the signal.
 */
#include "platform/db/QueryTableModel.h"

#include "platform/db/TQuery.h"

namespace velka::db {

QueryTableModel::QueryTableModel(TQuery* query, QObject* parent) : QAbstractTableModel(parent), m_query(query)
{
    connect(query, &TQuery::opened, this, &QueryTableModel::reset);
    connect(query, &TQuery::closed, this, &QueryTableModel::reset);
    connect(query, &TQuery::rowsFetched, this, &QueryTableModel::onRowsFetched);
    connect(query, &TQuery::rowChanged, this, &QueryTableModel::onRowChanged);
    // A query that is already open will not signal opened again, so its present state is read
    // here.
    reset();
}

void QueryTableModel::reset()
{
    // Views must hear of the reset before the counts change; a closed query leaves an empty model.
    beginResetModel();
    const bool active = m_query && m_query->Active();
    m_rows = active ? m_query->fetchedRowCount() : 0;
    m_columns = active ? m_query->FieldCount() : 0;
    endResetModel();
}

void QueryTableModel::onRowsFetched(int first, int last)
{
    // Rows the query read on its own (cursor moves) join the model as well.
    if (last < m_rows)
        return;
    // Announces only the new part. With 256 rows known, a signal for 200 to 300 inserts 256 to 300
    // and leaves m_rows at 301.
    first = std::max(first, m_rows);
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
}

void QueryTableModel::onRowChanged(int row)
{
    // A row not yet announced needs no signal: views read it once it is inserted.
    if (row >= 0 && row < m_rows)
        emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

// A query destroyed before its model (a window tearing down) leaves an empty model
// without signals: the views are going away too.
int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() || !m_query ? 0 : m_rows;
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query ? 0 : m_columns;
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    // Checked against the announced counts, not the query's own, so views see no row before its
    // insertion is signalled.
    if (!m_query || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return QVariant();
    TField& field = m_query->Fields(index.column());
    const QVariant stored = m_query->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return fieldvalue::displayText(stored, field.DataType());
    case Qt::EditRole:
        return fieldvalue::asVariant(stored, field.DataType());
    case Qt::TextAlignmentRole:
        if (field.DataType() == FieldType::Float || field.DataType() == FieldType::Integer)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_query || !index.isValid() || !m_editable.contains(index.column()))
        return false;
    // No dataChanged is sent from here; this model sends it in onRowChanged().
    m_query->setValue(index.row(), index.column(), value);
    return true;
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Cached updates are asked for on every call, so nothing has to be refreshed here when the
    // setting changes.
    if (index.isValid() && m_editable.contains(index.column()) && m_query && m_query->CachedUpdates())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_query || section >= m_columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_query->Fields(section).DisplayLabel();
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_query && m_query->Active() && !m_query->fetchedAll();
}

void QueryTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_query || m_fetching)
        return;
    // Inserting rows can make a view ask for more while the query is still fetching; the flag
    // turns that nested call away.
    m_fetching = true;
    m_query->fetchMore(m_batch);
    m_fetching = false;
}

} // namespace velka::db
