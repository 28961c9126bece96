/*
 * Sits between a query's table model and its grid, changing how cells look while rows and columns
 * keep their positions. Marks are not stored here: data reads them from the source's text, and
 * setData hands a tick to the writer callback. Without a writer, ticks are refused.
 */
#include "lookup/MarkGridModel.h"

#include "platform/db/QueryTableModel.h"
#include "platform/db/TQuery.h"

namespace velka::lookup {

MarkGridModel::MarkGridModel(db::QueryTableModel* source, QObject* parent) : QIdentityProxyModel(parent)
{
    setSourceModel(source);
}

void MarkGridModel::setMultiSelect(bool on)
{
    if (on == m_multiSelect)
        return;
    // The reset makes views read the first column's flags, title and contents again, but it also
    // clears their selection, hence the early return when nothing changes.
    beginResetModel();
    m_multiSelect = on;
    endResetModel();
}

bool MarkGridModel::isMarkColumn(const QModelIndex& index) const
{
    return m_multiSelect && index.isValid() && index.column() == 0;
}

QVariant MarkGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (isMarkColumn(index)) {
        if (role == Qt::CheckStateRole) {
            const bool marked = QIdentityProxyModel::data(index, Qt::DisplayRole).toString() == QLatin1String("1");
            return marked ? Qt::Checked : Qt::Unchecked;
        }
        // Blank text keeps the raw "1" or "0" from being drawn beside the check box; the remaining
        // roles go on to the checks below.
        if (role == Qt::DisplayRole)
            return QVariant();
    }
    if (role == Qt::ForegroundRole && m_rowColour)
        return m_rowColour(index.row());
    if (role == Qt::TextAlignmentRole && isMarkColumn(index))
        return QVariant::fromValue(Qt::AlignCenter);
    return QIdentityProxyModel::data(index, role);
}

bool MarkGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !isMarkColumn(index) || !m_writeMark)
        return false;
    // Only Qt::Checked counts as marked, so a partial state writes false. No dataChanged is
    // emitted here; the view repaints when the source reports the change.
    m_writeMark(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags MarkGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    if (isMarkColumn(index))
        f |= Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return f;
}

QVariant MarkGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && m_multiSelect && role == Qt::DisplayRole)
        return QString();
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

} // namespace velka::lookup
