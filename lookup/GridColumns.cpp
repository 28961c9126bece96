/*
 * Sets up a table view once and keeps its column widths in step with the model's signals.
 * fitColumnsToContents configures the view, installs the tooltip delegate and connects the model
 * to fit, which measures the shown columns again. The connections go to the model the grid holds
 * at the call, so a model set later is not followed, and a second call would connect everything
 * twice.
 */
#include "lookup/GridColumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

namespace velka::lookup {

namespace {

// The room a cell gives its text.
int textRoom(const QAbstractItemView* view, const QStyleOptionViewItem& option)
{
    const QStyle* style = view->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    // Qt's item views keep this margin free on both sides when they draw the text, so a text
    // rectangle 100 wide with a margin of 3 leaves 94.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return text.width() - 2 * margin;
}

class ElidedTipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString tip = elidedCellToolTip(view, index);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(event->globalPos(), tip, view->viewport(), view->visualRect(index));
        }
        return true;
    }
};

void fit(QTableView* grid, bool growOnly)
{
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    QHeaderView* header = grid->horizontalHeader();
    const int cap = columnWidthCap(grid);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        // With an average character of 7 pixels the cap is 420: a title of 80 over contents of 500
        // gives 420, over contents of 200 it gives 200. The cast is needed because QTableView
        // makes sizeHintForColumn protected while the base class has it public.
        const int wanted = std::min(cap, std::max(header->sectionSizeHint(c), static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c)));
        if (!growOnly || wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
}

} // namespace

int columnWidthCap(const QTableView* grid)
{
    return grid->fontMetrics().averageCharWidth() * 60;
}

QString elidedCellToolTip(const QAbstractItemView* view, const QModelIndex& index)
{
    if (!index.isValid())
        return {};
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.font = view->font();
    option.fontMetrics = view->fontMetrics();
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = index.data(Qt::DisplayRole).toString();
    if (option.text.isEmpty())
        return {};
    return option.fontMetrics.horizontalAdvance(option.text) > textRoom(view, option) ? option.text : QString();
}

void fitColumnsToContents(QTableView* grid)
{
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // One line of text per row.
    const int rowHeight = grid->fontMetrics().height() + 8;
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The view does not take ownership of a delegate, so the grid is made its parent.
    grid->setItemDelegate(new ElidedTipDelegate(grid));
    if (QAbstractItemModel* model = grid->model()) {
        // A reset may also narrow columns, while the other two signals only widen them, so a width
        // the user dragged wider survives rows read later. Naming the grid as context ends these
        // connections with it.
        QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] { fit(grid, false); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, [grid] { fit(grid, true); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, grid, [grid] { fit(grid, true); });
        fit(grid, false);
    }
}

} // namespace velka::lookup
