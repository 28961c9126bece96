#pragma once
// The rows of the multi-select lookup as its grid shows them: the query's
// columns, the first one drawn as a check box in multi-select mode (checked
// when its text is "1"; ticking it writes 1 or 0 into the query's local cache),
// and the text colour that the dialog's cell-drawing handler chooses per row.
#include <QColor>
#include <QIdentityProxyModel>

#include <functional>

namespace velka::db {
class QueryTableModel;
}

namespace velka::lookup {

class MarkGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    // Writes a mark into the query row; the model shows it once the query reports the change.
    using MarkWriter = std::function<void(int row, bool marked)>;
    // The text colour of a row that is not selected.
    using RowColour = std::function<QColor(int row)>;

    MarkGridModel(db::QueryTableModel* source, QObject* parent = nullptr);

    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    void setMarkWriter(MarkWriter writer) { m_writeMark = std::move(writer); }
    void setRowColour(RowColour colour) { m_rowColour = std::move(colour); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool isMarkColumn(const QModelIndex& index) const;

    bool m_multiSelect = false;
    MarkWriter m_writeMark;
    RowColour m_rowColour;
};

} // namespace velka::lookup
