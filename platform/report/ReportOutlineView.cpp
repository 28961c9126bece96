#include "platform/report/ReportOutlineView.h"

#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"

#include <QHeaderView>

namespace velka::report {

ReportOutlineView::ReportOutlineView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        velka::Application::instance().guarded(this, [&] {
            const int index = item->data(0, Qt::UserRole).toInt();
            if (m_viewer && index >= 0 && static_cast<size_t>(index) < m_viewer->outline().size())
                m_viewer->showOutlineNode(m_viewer->outline()[static_cast<size_t>(index)]);
        });
    });
}

void ReportOutlineView::setViewer(ReportViewer* viewer)
{
    disconnect(m_connection);
    m_viewer = viewer;
    if (viewer)
        m_connection = connect(viewer, &ReportViewer::outlineChanged, this, &ReportOutlineView::rebuild);
    rebuild();
}

void ReportOutlineView::rebuild()
{
    clear();
    if (!m_viewer)
        return;
    const auto& nodes = m_viewer->outline();
    QTreeWidgetItem* pageItem = nullptr;
    std::vector<QTreeWidgetItem*> levels; // last group item per level under the current page
    for (size_t i = 0; i < nodes.size(); ++i) {
        const OutlineNode& node = nodes[i];
        QTreeWidgetItem* item = nullptr;
        if (node.kind == OutlineNode::PageNode) {
            item = new QTreeWidgetItem(this, QStringList(node.title));
            pageItem = item;
            levels.clear();
        } else {
            QTreeWidgetItem* parent = pageItem;
            const auto level = static_cast<size_t>(std::max(0, node.level));
            if (level > 0 && levels.size() >= level && levels[level - 1])
                parent = levels[level - 1];
            item = parent ? new QTreeWidgetItem(parent, QStringList(node.title)) : new QTreeWidgetItem(this, QStringList(node.title));
            if (levels.size() <= level)
                levels.resize(level + 1, nullptr);
            levels[level] = item;
            levels.resize(level + 1);
        }
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    expandAll();
}

} // namespace velka::report
