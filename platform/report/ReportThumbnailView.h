#pragma once
// The thumbnail strip of a viewer: one small picture per page laid out so far,
// added as the viewer lays pages out. Pictures are drawn when their row comes
// into view and kept in a cache bounded in bytes. A report without page cache
// keeps only the pages near the one shown: its pictures are drawn as each page is
// laid out, and a page whose picture the cache let go shows as a blank sheet. Clicking a thumbnail
// shows its page; the strip follows the page shown.
#include <QAbstractListModel>
#include <QCache>
#include <QListView>
#include <QPixmap>
#include <QPointer>

#include <vector>

namespace velka::report {

class ReportViewer;
struct Page;

class ReportThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ReportThumbnailModel(QObject* parent = nullptr);
    void setViewer(ReportViewer* viewer);
    // Width of a thumbnail in pixels (its height follows the paper).
    void setThumbnailWidth(int pixels);
    int thumbnailWidth() const { return m_width; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the page number; decoration: the page's picture; size hint: the picture with its caption.
    QVariant data(const QModelIndex& index, int role) const override;
    // Pictures drawn so far (tests: thumbnails are drawn lazily).
    int picturesDrawn() const { return m_drawn; }

private:
    void sync();
    void pageLaidOut(const Page& page);
    QPixmap picture(int page) const;
    // Draws a page's picture and keeps it in the cache.
    QPixmap draw(const Page& page) const;
    QPointer<ReportViewer> m_viewer;
    std::vector<QMetaObject::Connection> m_connections;
    int m_rows = 0;
    int m_width = 110;
    mutable QCache<int, QPixmap> m_cache;
    mutable int m_drawn = 0;
};

class ReportThumbnailView : public QListView {
    Q_OBJECT
public:
    explicit ReportThumbnailView(QWidget* parent = nullptr);
    void setViewer(ReportViewer* viewer);
    ReportViewer* viewer() const { return m_viewer; }
    ReportThumbnailModel* thumbnails() const { return m_model; }

private:
    void followPage();
    QPointer<ReportViewer> m_viewer;
    ReportThumbnailModel* m_model; // child of the view
    QMetaObject::Connection m_pageConnection;
};

} // namespace velka::report
