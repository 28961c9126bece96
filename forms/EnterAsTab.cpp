#include "forms/EnterAsTab.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace velka::forms {

namespace {

// The grid the focused control belongs to (the grid itself or a cell editor in it).
QTableView* gridOf(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<QTableView*>(w))
            return grid;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void selectNextColumn(QTableView& grid)
{
    QAbstractItemModel* model = grid.model();
    if (!model)
        return;
    // Columns as the grid shows them: visual order, hidden ones left out.
    const QHeaderView* header = grid.horizontalHeader();
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.push_back(logical);
    }
    if (columns.empty())
        return;
    const QModelIndex current = grid.currentIndex();
    const auto at = std::find(columns.begin(), columns.end(), current.isValid() ? current.column() : -1);
    const int position = at == columns.end() ? -1 : static_cast<int>(at - columns.begin());
    const int next = position >= 0 && position < static_cast<int>(columns.size()) - 1 ? columns[position + 1] : columns.front();
    const int row = current.isValid() ? current.row() : 0;
    if (row < model->rowCount(grid.rootIndex()))
        grid.setCurrentIndex(model->index(row, next, grid.rootIndex()));
}

} // namespace

void enterAsTab(QWidget* window, QChar& key)
{
    if (key != QChar(char16_t(13)))
        return;
    QWidget* active = window->focusWidget();
    if (active && !active->hasFocus())
        active = nullptr; // remembered, but not focused now
    if (QTableView* grid = gridOf(active)) {
        selectNextColumn(*grid);
        return;
    }
    if (qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active))
        return;
    key = QChar();
    // The window selects its next control, as a Tab key does.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &tab);
}

} // namespace velka::forms
