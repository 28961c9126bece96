#pragma once
// The outline panel of a viewer: pages and the group values that start on
// them; activating a node shows its page in the viewer.
#include <QPointer>
#include <QTreeWidget>

namespace velka::report {

class ReportViewer;

class ReportOutlineView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportOutlineView(QWidget* parent = nullptr);
    void setViewer(ReportViewer* viewer);
    ReportViewer* viewer() const { return m_viewer; }

private:
    void rebuild();
    QPointer<ReportViewer> m_viewer;
    QMetaObject::Connection m_connection;
};

} // namespace velka::report
