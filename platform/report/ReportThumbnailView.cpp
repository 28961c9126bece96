/*
 * Feeds a list view with one small picture per page of a report viewer. sync() matches the row
 * count to the viewer's pageCount(), and a row's picture comes from a cache keyed by page number,
 * from a page the viewer still holds, or as a blank sheet. For a report without page cache,
 * pageLaidOut() draws the picture while the page still exists. The view sends a clicked row to the
 * viewer as a page number, and followPage() moves the selection to the page shown.
 */
#include "platform/report/ReportThumbnailView.h"

#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace velka::report {

namespace {

// Pictures kept, in bytes: some 1,900 landscape pages at the default width.
constexpr int kCachedBytes = 64 * 1024 * 1024;
constexpr int kCaptionHeight = 18; // the page number under the picture

} // namespace

ReportThumbnailModel::ReportThumbnailModel(QObject* parent) : QAbstractListModel(parent)
{
    // draw() gives costs in bytes, so the limit must be in bytes too: QCache starts with a limit
    // of 100 and would drop each picture at once.
    m_cache.setMaxCost(kCachedBytes);
}

void ReportThumbnailModel::setViewer(ReportViewer* viewer)
{
    // The old viewer's signals are cut first, so they cannot change rows during the reset. The
    // sync() at the end inserts the new viewer's pages as ordinary rows.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    beginResetModel();
    m_viewer = viewer;
    m_rows = 0;
    m_cache.clear();
    endResetModel();
    if (viewer) {
        m_connections.push_back(connect(viewer, &ReportViewer::layoutProgress, this, &ReportThumbnailModel::sync));
        m_connections.push_back(connect(viewer, &ReportViewer::pageChanged, this, &ReportThumbnailModel::sync));
        m_connections.push_back(connect(viewer, &ReportViewer::pageLaidOut, this, &ReportThumbnailModel::pageLaidOut));
    }
    sync();
}

void ReportThumbnailModel::setThumbnailWidth(int pixels)
{
    beginResetModel();
    m_width = std::max(16, pixels);
    m_cache.clear();
    endResetModel();
}

void ReportThumbnailModel::sync()
{
    const int pages = m_viewer ? m_viewer->pageCount() : 0;
    if (pages < m_rows) {
        // A new generation: start over.
        beginResetModel();
        m_rows = pages;
        m_cache.clear();
        endResetModel();
        return;
    }
    if (pages > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, pages - 1);
        m_rows = pages;
        endInsertRows();
    }
}

int ReportThumbnailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

void ReportThumbnailModel::pageLaidOut(const Page& page)
{
    // A report with page cache keeps its pages: their pictures wait until shown.
    if (!m_viewer || !m_viewer->report() || m_viewer->report()->cachePages() || m_cache.contains(page.number))
        return;
    // The viewer may drop the page right after this signal, so it is drawn now. When its row does
    // not exist yet, sync() adds it later and the picture is found in the cache.
    draw(page);
    const int row = page.number - 1;
    if (row < m_rows)
        emit dataChanged(index(row), index(row), {Qt::DecorationRole});
}

namespace {

QImage sheet(int width, const QSizeF& paper)
{
    // Paper is in millimetres: 110 px for an A4 width of 210 mm gives 0.524 px/mm and a height of
    // 156 px.
    const double ppm = width / paper.width();
    QImage image(width, static_cast<int>(std::lround(paper.height() * ppm)), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void drawBorder(QImage& image)
{
    QPainter painter(&image);
    painter.setPen(QColor(128, 128, 128));
    // A one-pixel pen draws the far edges at x + width and y + height, so the rectangle shrinks by
    // one to stay inside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
}

} // namespace

QPixmap ReportThumbnailModel::draw(const Page& page) const
{
    QImage image = sheet(m_width, page.size);
    {
        // This painter must end before drawBorder() opens its own: an image takes one painter at a
        // time.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PagePainter::paint(painter, page, QPointF(0, 0), m_width / page.size.width());
    }
    drawBorder(image);
    auto pixmap = std::make_unique<QPixmap>(QPixmap::fromImage(image));
    // The copy is taken before insert(), which deletes the pixmap at once if its cost exceeds the
    // limit. The cost is that of the 32-bit image: 110 x 156 px is 68,640 bytes.
    const QPixmap result = *pixmap;
    ++m_drawn;
    const qsizetype bytes = image.sizeInBytes();
    m_cache.insert(page.number, pixmap.release(), static_cast<int>(bytes)); // the cache owns it
    return result;
}

QPixmap ReportThumbnailModel::picture(int page) const
{
    if (QPixmap* cached = m_cache.object(page))
        return *cached;
    if (const Page* laidOut = m_viewer ? m_viewer->laidOutPage(page) : nullptr)
        return draw(*laidOut);
    // The blank sheet is not cached, or it would hide the real picture once the page is laid out.
    QSizeF paper(210, 297);
    if (m_viewer && m_viewer->report())
        paper = m_viewer->report()->page().size();
    QImage blank = sheet(m_width, paper);
    drawBorder(blank);
    return QPixmap::fromImage(blank);
}

QVariant ReportThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int page = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(page);
    case Qt::DecorationRole:
        return picture(page);
    case Qt::ToolTipRole:
        return tr("Página %1").arg(page);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignBottom);
    case Qt::SizeHintRole: {
        // Known without drawing: the view lays its rows out from it.
        QSizeF paper = m_viewer && m_viewer->report() ? m_viewer->report()->page().size() : QSizeF(210, 297);
        if (const Page* p = m_viewer ? m_viewer->laidOutPage(page) : nullptr)
            paper = p->size;
        // A4 at 110 px wide gives 118 x 182: 156 for the picture, 18 for the caption and 8 to
        // spare.
        const int height = static_cast<int>(std::lround(m_width * paper.height() / paper.width()));
        return QSize(m_width + 8, height + kCaptionHeight + 8);
    }
    default:
        return {};
    }
}

ReportThumbnailView::ReportThumbnailView(QWidget* parent) : QListView(parent), m_model(new ReportThumbnailModel(this))
{
    setModel(m_model);
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus);
    setSpacing(6);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(m_model->thumbnailWidth(), m_model->thumbnailWidth() * 297 / 210));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // gotoPage() may lay out pages and throw, and an exception must not leave a Qt slot.
        velka::Application::instance().guarded(this, [&] {
            if (m_viewer && index.isValid())
                m_viewer->gotoPage(index.row() + 1);
        });
    });
}

void ReportThumbnailView::setViewer(ReportViewer* viewer)
{
    disconnect(m_pageConnection);
    m_viewer = viewer;
    // The model connects to pageChanged before this view does, and slots run in the order of
    // connection: the new row exists by the time followPage() looks for it.
    m_model->setViewer(viewer);
    if (viewer)
        m_pageConnection = connect(viewer, &ReportViewer::pageChanged, this, &ReportThumbnailView::followPage);
}

void ReportThumbnailView::followPage()
{
    if (!m_viewer || m_viewer->absolutePageNo() < 1)
        return;
    // The icon size follows the paper of the report shown.
    if (const Page* p = m_viewer->laidOutPage(m_viewer->absolutePageNo())) {
        const int width = m_model->thumbnailWidth();
        const QSize icon(width, static_cast<int>(std::lround(width * p->size.height() / p->size.width())));
        if (icon != iconSize())
            setIconSize(icon);
    }
    const QModelIndex index = m_model->index(m_viewer->absolutePageNo() - 1);
    if (!index.isValid())
        return;
    // Setting the current index does not emit clicked(), so this does not lead back into
    // gotoPage().
    setCurrentIndex(index);
    scrollTo(index);
}

} // namespace velka::report
