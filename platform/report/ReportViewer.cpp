#include "platform/report/ReportViewer.h"

#include "platform/core/Exceptions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velka::report {

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_background = palette().color(QPalette::Dark);
    m_pageColor = palette().color(QPalette::Base);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(16);
    horizontalScrollBar()->setSingleStep(16);
    setFocusPolicy(Qt::NoFocus);
    m_status = QStringLiteral("...");
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this,
            [this] { velka::Application::instance().guarded(this, [this] { generateInBackground(); }); });
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(Report* report)
{
    if (report == m_report)
        return;
    m_report = report;
    m_run.reset();
    m_runPages = 0;
    m_complete = false;
    m_pages.clear();
    m_outline.clear();
    m_current = 0;
    m_hit.reset();
    m_idle.stop();
    updateScrollBars();
    viewport()->update();
    emit outlineChanged();
}

void ReportViewer::generate()
{
    if (!m_report)
        throw Exception(QStringLiteral("Visualizador sem relatório"));
    m_pages.clear();
    m_outline.clear();
    m_complete = false;
    m_hit.reset();
    m_current = 0;
    restartRun();
    ensurePage(1);
    showPage(1);
    emit outlineChanged();
    if (m_background_generation)
        m_idle.start();
}

void ReportViewer::restartRun()
{
    m_run.reset();
    m_runPages = 0;
    m_run = m_report->start();
}

bool ReportViewer::pageCountKnown() const
{
    return m_complete;
}

void ReportViewer::storePage(std::unique_ptr<Page> page)
{
    const auto index = static_cast<size_t>(page->number - 1);
    if (m_pages.size() <= index)
        m_pages.resize(index + 1);
    m_pages[index] = std::shared_ptr<Page>(std::move(page));
}

void ReportViewer::trimCache()
{
    if (!m_report || m_report->cachePages())
        return;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (std::abs(number - m_current) > 1 && m_pages[i])
            m_pages[i].reset();
    }
}

bool ReportViewer::ensurePage(int number)
{
    if (!m_report || number < 1)
        return false;
    if (static_cast<size_t>(number) <= m_pages.size() && m_pages[static_cast<size_t>(number - 1)])
        return true;
    if (m_complete && static_cast<size_t>(number) > m_pages.size())
        return false;
    std::optional<ui::ScopedHourglass> hourglass;
    if (!m_run || m_run->stale() || number <= m_runPages)
        restartRun();
    if (number - m_runPages > 1)
        hourglass.emplace();
    const size_t outlineBefore = m_outline.size();
    while (m_runPages < number) {
        std::unique_ptr<Page> page = m_run->nextPage();
        if (!page) {
            m_complete = true;
            break;
        }
        ++m_runPages;
        const int produced = page->number;
        const bool keep = m_report->cachePages() || std::abs(produced - number) <= 1 || std::abs(produced - m_current) <= 1;
        if (keep)
            storePage(std::move(page));
        else if (m_pages.size() < static_cast<size_t>(produced))
            m_pages.resize(static_cast<size_t>(produced));
    }
    if (m_run->finished())
        m_complete = true;
    if (m_run->outline().size() > m_outline.size())
        m_outline = m_run->outline();
    if (m_outline.size() != outlineBefore)
        emit outlineChanged();
    return static_cast<size_t>(number) <= m_pages.size() && m_pages[static_cast<size_t>(number - 1)];
}

const Page* ReportViewer::currentPage() const
{
    if (m_current < 1 || static_cast<size_t>(m_current) > m_pages.size())
        return nullptr;
    return m_pages[static_cast<size_t>(m_current - 1)].get();
}

const Page* ReportViewer::page(int number)
{
    return ensurePage(number) ? m_pages[static_cast<size_t>(number - 1)].get() : nullptr;
}

void ReportViewer::showPage(int number)
{
    if (m_pages.empty()) {
        m_current = 0;
    } else {
        number = std::clamp(number, 1, static_cast<int>(m_pages.size()));
        ensurePage(number);
        const bool another = number != m_current;
        m_current = number;
        updateScrollBars();
        if (another)
            verticalScrollBar()->setValue(0); // a new page shows from its top
    }
    trimCache();
    updateScrollBars();
    viewport()->update();
    emit pageChanged();
    updateStatus();
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}

void ReportViewer::priorPage()
{
    gotoPage(std::max(1, m_current - 1));
}

void ReportViewer::nextPage()
{
    gotoPage(m_current + 1);
}

void ReportViewer::lastPage()
{
    if (!m_report || !isGenerated())
        return;
    ui::ScopedHourglass hourglass;
    while (!m_complete && ensurePage(m_runPages + 1)) {
    }
    showPage(static_cast<int>(m_pages.size()));
}

void ReportViewer::gotoPage(int number)
{
    if (!m_report || !isGenerated())
        return;
    number = std::max(1, number);
    if (!ensurePage(number))
        number = static_cast<int>(m_pages.size());
    showPage(number);
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScrollBars();
    viewport()->update();
    updateStatus();
}

void ReportViewer::setZoomPercentage(int percent)
{
    m_zoomPercent = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

double ReportViewer::pixelsPerMm() const
{
    const double natural = logicalDpiX() / 25.4;
    QSizeF paper = m_report ? m_report->page().size() : QSizeF(210, 297);
    if (const Page* p = currentPage())
        paper = p->size;
    const double width = viewport()->width() - 2.0 * m_blankSpace;
    const double height = viewport()->height() - 2.0 * m_blankSpace;
    double scale = natural * m_zoomPercent / 100.0;
    switch (m_zoomSetting) {
    case ZoomSetting::Percentage: break;
    case ZoomSetting::PageWidth: scale = width / paper.width(); break;
    case ZoomSetting::WholePage: scale = std::min(width / paper.width(), height / paper.height()); break;
    }
    return std::max(0.05, scale);
}

int ReportViewer::zoomPercentage() const
{
    return static_cast<int>(std::lround(pixelsPerMm() / (logicalDpiX() / 25.4) * 100.0));
}

void ReportViewer::setBackgroundColor(const QColor& color)
{
    m_background = color;
    viewport()->update();
}

void ReportViewer::setPageColor(const QColor& color)
{
    m_pageColor = color;
    viewport()->update();
}

void ReportViewer::setBlankSpace(int pixels)
{
    m_blankSpace = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::updateScrollBars()
{
    QSizeF paper = m_report ? m_report->page().size() : QSizeF(210, 297);
    if (const Page* p = currentPage())
        paper = p->size;
    const double ppm = pixelsPerMm();
    const int contentWidth = static_cast<int>(std::lround(paper.width() * ppm)) + 2 * m_blankSpace;
    const int contentHeight = static_cast<int>(std::lround(paper.height() * ppm)) + 2 * m_blankSpace;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

QRect ReportViewer::pageRect() const
{
    QSizeF paper = m_report ? m_report->page().size() : QSizeF(210, 297);
    if (const Page* p = currentPage())
        paper = p->size;
    const double ppm = pixelsPerMm();
    const QSize size(static_cast<int>(std::lround(paper.width() * ppm)), static_cast<int>(std::lround(paper.height() * ppm)));
    const QSize view = viewport()->size();
    int x = m_blankSpace - horizontalScrollBar()->value();
    if (size.width() + 2 * m_blankSpace <= view.width())
        x = (view.width() - size.width()) / 2;
    const int y = m_blankSpace - verticalScrollBar()->value();
    return QRect(QPoint(x, y), size);
}

void ReportViewer::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), m_background);
    const Page* p = currentPage();
    if (!p)
        return;
    const QRect r = pageRect();
    painter.fillRect(r.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(r, m_pageColor);
    const double ppm = pixelsPerMm();
    PagePainter::paint(painter, *p, r.topLeft(), ppm);
    if (m_hit && m_hit->page == m_current) {
        const QRectF box(r.left() + m_hit->box.left() * ppm, r.top() + m_hit->box.top() * ppm, m_hit->box.width() * ppm,
                         m_hit->box.height() * ppm);
        painter.fillRect(box, QColor(255, 220, 0, 110));
    }
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ReportViewer::setStatus(const QString& text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged();
}

void ReportViewer::updateStatus()
{
    if (m_current < 1)
        setStatus(QStringLiteral("..."));
    else if (m_complete)
        setStatus(QStringLiteral("Página %1 de %2").arg(m_current).arg(m_pages.size()));
    else
        setStatus(QStringLiteral("Página %1").arg(m_current));
}

void ReportViewer::print()
{
    if (!m_report)
        return;
    struct RestoreStatus {
        ReportViewer* viewer;
        ~RestoreStatus() { viewer->updateStatus(); }
    } restore{this};
    setStatus(QStringLiteral("Imprimindo..."));
    PrinterDevice::print(*m_report, this, [this](int page) { setStatus(QStringLiteral("Imprimindo página %1").arg(page)); });
}

void ReportViewer::setBackgroundGeneration(bool on)
{
    m_background_generation = on;
    if (on && isGenerated() && !m_complete)
        m_idle.start();
    else if (!on)
        m_idle.stop();
}

void ReportViewer::generateInBackground()
{
    if (!m_report || m_complete || !m_report->cachePages()) {
        m_idle.stop();
        return;
    }
    try {
        ensurePage(m_runPages + 1);
    } catch (...) {
        m_idle.stop();
        throw;
    }
    updateStatus();
    if (m_complete)
        m_idle.stop();
}

void ReportViewer::showOutlineNode(const OutlineNode& node)
{
    gotoPage(node.page);
    verticalScrollBar()->setValue(static_cast<int>(std::lround(node.y * pixelsPerMm())));
}

bool ReportViewer::findNext(const QString& text)
{
    if (!isGenerated() || text.isEmpty())
        return false;
    if (text.compare(m_lastSearch, Qt::CaseInsensitive) != 0 || !m_hit) {
        m_lastSearch = text;
        m_searchPage = std::max(1, m_current);
        m_searchItem = -1;
    }
    int pageNumber = m_searchPage;
    int start = m_searchItem + 1;
    while (const Page* p = page(pageNumber)) {
        for (size_t i = static_cast<size_t>(start); i < p->items.size(); ++i) {
            const auto* t = std::get_if<TextItem>(&p->items[i]);
            if (t && t->text.contains(text, Qt::CaseInsensitive)) {
                m_hit = SearchHit{pageNumber, t->box, t->text};
                m_searchPage = pageNumber;
                m_searchItem = static_cast<int>(i);
                gotoPage(pageNumber);
                const int y = static_cast<int>(std::lround(t->box.top() * pixelsPerMm()));
                if (y < verticalScrollBar()->value() || y > verticalScrollBar()->value() + viewport()->height() - m_blankSpace * 2)
                    verticalScrollBar()->setValue(y);
                viewport()->update();
                return true;
            }
        }
        ++pageNumber;
        start = 0;
    }
    m_hit.reset();
    viewport()->update();
    return false;
}

std::vector<ReportViewer::SearchHit> ReportViewer::findAll(const QString& text)
{
    std::vector<SearchHit> hits;
    if (!isGenerated() || text.isEmpty())
        return hits;
    for (int number = 1; const Page* p = page(number); ++number)
        for (const PageItem& item : p->items)
            if (const auto* t = std::get_if<TextItem>(&item); t && t->text.contains(text, Qt::CaseInsensitive))
                hits.push_back({number, t->box, t->text});
    return hits;
}

} // namespace velka::report
