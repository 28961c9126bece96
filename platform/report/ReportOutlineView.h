#pragma once
// The outline panel of a viewer: pages and the group values that start on
// them; activating a node shows its page in the viewer. Nodes are added as the
// viewer lays pages out; the panel follows the page shown (its node is selected,
// opened and scrolled into view).
#include <QPointer>
#include <QTreeWidget>

#include <vector>

namespace velka::report {

class ReportViewer;

class ReportOutlineView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportOutlineView(QWidget* parent = nullptr);
    void setViewer(ReportViewer* viewer);
    ReportViewer* viewer() const { return m_viewer; }
    // The node of a page (nullptr when that page has none yet).
    QTreeWidgetItem* pageItem(int page) const;

private:
    // Adds the viewer's nodes not shown yet; starts over when the viewer's outline was replaced.
    void update();
    void followPage();
    QPointer<ReportViewer> m_viewer;
    std::vector<QMetaObject::Connection> m_connections;
    size_t m_added = 0;                        // viewer outline nodes shown
    std::vector<QTreeWidgetItem*> m_pageItems; // by page number - 1
    std::vector<QTreeWidgetItem*> m_levels;    // last group item per level under the current page
    QTreeWidgetItem* m_lastPage = nullptr;
    QTreeWidgetItem* m_opened = nullptr;       // the page node opened by following the viewer
};

} // namespace velka::report
