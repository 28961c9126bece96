/*
 * Mirrors a viewer's outline in a tree widget and keeps the tree on the page being shown. update
 * appends the outline nodes past m_added, and followPage selects and opens the item of the current
 * page. Each item stores its index into the viewer's outline, which a click uses to ask the viewer
 * for that node. The raw item pointers kept here belong to the tree, so they have to be dropped
 * whenever the tree is cleared.
 */
#include "platform/report/ReportOutlineView.h"

#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"

#include <QHeaderView>

#include <algorithm>

namespace velka::report {

ReportOutlineView::ReportOutlineView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setFocusPolicy(Qt::NoFocus);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        velka::Application::instance().guarded(this, [&] {
            const int index = item->data(0, Qt::UserRole).toInt();
            // The viewer may have been destroyed or its outline shortened since the item was made,
            // so both are checked before indexing.
            if (m_viewer && index >= 0 && static_cast<size_t>(index) < m_viewer->outline().size())
                m_viewer->showOutlineNode(m_viewer->outline()[static_cast<size_t>(index)]);
        });
    });
}

void ReportOutlineView::setViewer(ReportViewer* viewer)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_viewer = viewer;
    if (viewer) {
        m_connections.push_back(connect(viewer, &ReportViewer::outlineChanged, this, &ReportOutlineView::update));
        m_connections.push_back(connect(viewer, &ReportViewer::pageChanged, this, &ReportOutlineView::followPage));
    }
    m_added = 0;
    update();
}

QTreeWidgetItem* ReportOutlineView::pageItem(int page) const
{
    // Pages count from 1, so page 3 reads entry 2; page 0 or a page past the end gives nullptr.
    return page >= 1 && static_cast<size_t>(page) <= m_pageItems.size() ? m_pageItems[static_cast<size_t>(page - 1)] : nullptr;
}

void ReportOutlineView::update()
{
    const size_t total = m_viewer ? m_viewer->outline().size() : 0;
    if (total < m_added || total == 0) {
        clear();
        m_added = 0;
        m_pageItems.clear();
        m_levels.clear();
        m_lastPage = nullptr;
        m_opened = nullptr;
    }
    if (!m_viewer || total == m_added)
        return;
    const auto& nodes = m_viewer->outline();
    setUpdatesEnabled(false);
    for (size_t i = m_added; i < total; ++i) {
        const OutlineNode& node = nodes[i];
        QTreeWidgetItem* item = nullptr;
        if (node.kind == OutlineNode::PageNode) {
            item = new QTreeWidgetItem(this, QStringList(node.title)); // owned by the tree
            m_lastPage = item;
            m_levels.clear();
            if (node.page >= 1) {
                if (m_pageItems.size() < static_cast<size_t>(node.page))
                    m_pageItems.resize(static_cast<size_t>(node.page), nullptr);
                m_pageItems[static_cast<size_t>(node.page - 1)] = item;
            }
        } else {
            QTreeWidgetItem* parent = m_lastPage;
            const auto level = static_cast<size_t>(std::max(0, node.level));
            // A level 2 node hangs under the last level 1 item, or directly under the page when
            // there is none.
            if (level > 0 && m_levels.size() >= level && m_levels[level - 1])
                parent = m_levels[level - 1];
            item = parent ? new QTreeWidgetItem(parent, QStringList(node.title)) : new QTreeWidgetItem(this, QStringList(node.title));
            if (m_levels.size() <= level)
                m_levels.resize(level + 1, nullptr);
            m_levels[level] = item;
            // Deeper entries are dropped: after levels 0, 1, 2, a new level 1 node leaves two
            // entries, so a later level 3 node cannot attach to the old level 2 item.
            m_levels.resize(level + 1);
        }
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    m_added = total;
    setUpdatesEnabled(true);
    // The page shown may have received its item only now, after pageChanged found nothing to
    // select.
    followPage();
}

void ReportOutlineView::followPage()
{
    if (!m_viewer)
        return;
    QTreeWidgetItem* item = pageItem(m_viewer->absolutePageNo());
    if (!item || item == currentItem())
        return;
    // Only the page shown stays open: a long report has tens of thousands of group nodes.
    if (m_opened && m_opened != item)
        m_opened->setExpanded(false);
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setExpanded(true);
    m_opened = item;
    setCurrentItem(item);
    scrollToItem(item, QAbstractItemView::PositionAtTop);
}

} // namespace velka::report
