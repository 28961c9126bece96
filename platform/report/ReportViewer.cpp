/*
 * Shows the pages of a report one at a time and drives the run that lays them out. With background
 * generation on, a zero-interval timer calls layoutSlice() for short stretches until the report is
 * complete and the wanted page, m_target, is there; with it off, ensurePage() lays pages out on
 * the spot. Both fill m_pages, where page n sits in slot n - 1 and a dropped page leaves an empty
 * slot, and both set m_inLayout to turn away nested calls. A run only moves forward, so going back
 * to a dropped page starts it over. Painting, search and selection work on laid-out pages in
 * millimetres.
 */
#include "platform/report/ReportViewer.h"

#include "platform/core/Exceptions.h"
#include "platform/db/StatementProgress.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRun.h"
#include "platform/ui/Application.h"
#include "platform/ui/Cursor.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velka::report {

namespace {

// A page asked for by the user is laid out at once for up to this long; the rest
// follows in the background.
constexpr int kInteractiveMs = 100;

} // namespace

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_background = palette().color(QPalette::Dark);
    m_pageColor = palette().color(QPalette::Base);
    // The bar stays visible because the page-width zoom depends on the viewport width: a bar that
    // came and went would change the scale, and with it the need for the bar.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(16);
    horizontalScrollBar()->setSingleStep(16);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    m_status = QStringLiteral("...");
    // A zero interval fires whenever the event loop has nothing else to do, so input and painting
    // get their turn between slices.
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this,
            [this] { velka::Application::instance().guarded(this, [this] { layoutSlice(m_sliceMs); }); });
}

ReportViewer::~ReportViewer() = default;

// Drops everything that belongs to the old report but starts no run: generate() does that. Setting
// the same report again keeps its pages.
void ReportViewer::setReport(Report* report)
{
    if (report == m_report)
        return;
    m_report = report;
    m_run.reset();
    m_runPages = 0;
    m_printTime = QDateTime();
    m_complete = false;
    m_pages.clear();
    m_outline.clear();
    m_current = 0;
    m_hit.reset();
    m_idle.stop();
    m_cancelRequested = false;
    m_cancelled = false;
    m_waitingDb = false;
    m_selection = QRectF();
    setTarget(0);
    updateScrollBars();
    viewport()->update();
    emit outlineChanged();
    emit layoutProgress();
}

void ReportViewer::generate()
{
    if (!m_report)
        throw Exception(QStringLiteral("Visualizador sem relatório"));
    if (m_inLayout)
        return; // asked again while page 1 is being laid out
    m_pages.clear();
    m_outline.clear();
    m_complete = false;
    m_hit.reset();
    m_selection = QRectF();
    m_current = 0;
    m_cancelRequested = false;
    m_cancelled = false;
    setTarget(0);
    // An invalid time makes the new run choose its own, which restartRun() then remembers for
    // later restarts of this generation.
    m_printTime = QDateTime();
    restartRun();
    if (m_background_generation) {
        // Page 1 comes from the first slice, right after this event.
        updateStatus();
        emit outlineChanged();
        emit layoutProgress();
        m_idle.start();
        return;
    }
    ensurePage(1);
    showPage(1);
    emit outlineChanged();
}

// Begins again at page 1 with the print time of this generation, so pages laid out a second time
// show the same date and time. Stored pages and outline stay as they are.
void ReportViewer::restartRun()
{
    m_run.reset();
    m_runPages = 0;
    m_run = m_report->start(m_printTime);
    m_printTime = m_run->printTime();
}

bool ReportViewer::pageCountKnown() const
{
    return m_complete;
}

void ReportViewer::storePage(std::unique_ptr<Page> page)
{
    const auto index = static_cast<size_t>(page->number - 1);
    // Pages skipped on the way get empty slots: storing page 5 when there are 3 slots leaves slot
    // 3, page 4, empty.
    if (m_pages.size() <= index)
        m_pages.resize(index + 1);
    m_pages[index] = std::shared_ptr<Page>(std::move(page));
}

void ReportViewer::trimCache()
{
    if (!m_report || m_report->cachePages())
        return;
    // With page 5 shown, pages 4 to 6 stay. The slots themselves are not removed, because the size
    // of the vector tells how many pages have been laid out.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (std::abs(number - m_current) > 1 && m_pages[i])
            m_pages[i].reset();
    }
}

// Lays out up to the given page before returning, and tells whether that page is now held. It is
// false when the report ends earlier or when a layout is already going on.
bool ReportViewer::ensurePage(int number)
{
    if (!m_report || number < 1)
        return false;
    if (static_cast<size_t>(number) <= m_pages.size() && m_pages[static_cast<size_t>(number - 1)])
        return true;
    if (m_complete && static_cast<size_t>(number) > m_pages.size())
        return false;
    if (m_inLayout)
        return false;
    // A guard object, so the flag is cleared on each way out, including an exception from
    // nextPage().
    struct InLayout {
        bool& flag;
        explicit InLayout(bool& f) : flag(f) { flag = true; }
        ~InLayout() { flag = false; }
    } inLayout(m_inLayout);
    std::optional<ui::ScopedHourglass> hourglass;
    // The run cannot go back: with 40 pages produced and page 12 dropped, it starts over and lays
    // out 1 to 12 again.
    if (!m_run || m_run->stale() || number <= m_runPages)
        restartRun();
    // The hourglass is for jumps over several pages; stepping to the next page would just make the
    // cursor flicker.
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
        // Sent before the page is stored or dropped, so listeners can draw a page that will not be
        // kept. The reference is good only during the signal.
        emit pageLaidOut(*page);
        // Without page cache, a fresh run going to page 12 while page 3 is shown keeps 2 to 4, 11
        // and 12. The others leave an empty slot, so the page count still grows.
        const bool keep = m_report->cachePages() || std::abs(produced - number) <= 1 || std::abs(produced - m_current) <= 1;
        if (keep)
            storePage(std::move(page));
        else if (m_pages.size() < static_cast<size_t>(produced))
            m_pages.resize(static_cast<size_t>(produced));
    }
    if (m_run->finished())
        m_complete = true;
    // Only the nodes not copied yet: the outline of a long report holds tens of thousands.
    const auto& runOutline = m_run->outline();
    // A restarted run builds its outline anew. Until it has more nodes than were copied before,
    // nothing is added, so nodes are not doubled.
    if (runOutline.size() > m_outline.size())
        m_outline.insert(m_outline.end(), runOutline.begin() + static_cast<std::ptrdiff_t>(m_outline.size()), runOutline.end());
    if (m_outline.size() != outlineBefore)
        emit outlineChanged();
    return static_cast<size_t>(number) <= m_pages.size() && m_pages[static_cast<size_t>(number - 1)];
}

// A slot inside the vector is not enough: it may be empty because its page was dropped.
bool ReportViewer::isHeld(int number) const
{
    return number >= 1 && static_cast<size_t>(number) <= m_pages.size() && m_pages[static_cast<size_t>(number - 1)];
}

// Never lays anything out, unlike page(). The pointer lasts until the viewer drops or replaces the
// page.
const Page* ReportViewer::laidOutPage(int number) const
{
    return isHeld(number) ? m_pages[static_cast<size_t>(number - 1)].get() : nullptr;
}

const Page* ReportViewer::currentPage() const
{
    if (m_current < 1 || static_cast<size_t>(m_current) > m_pages.size())
        return nullptr;
    return m_pages[static_cast<size_t>(m_current - 1)].get();
}

// May lay out pages, or restart the run for a dropped one, so it can take time and can throw.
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
        // The slot may be empty although the number is in range, so the page is laid out again if
        // need be.
        ensurePage(number);
        const bool another = number != m_current;
        m_current = number;
        // The selection is an area of the page shown and would mark unrelated texts on another
        // one. Showing the same page again keeps both the selection and the scroll position.
        if (another && !m_selection.isNull()) {
            m_selection = QRectF();
            emit selectionChanged();
        }
        updateScrollBars();
        if (another)
            verticalScrollBar()->setValue(0); // a new page shows from its top
    }
    // Trimming follows the change of m_current, since the pages kept are those around it.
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
    if (m_background_generation) {
        if (m_complete && isHeld(pageCount())) {
            setTarget(0);
            showPage(pageCount());
            return;
        }
        // The last page is not known yet, so the target is a marker rather than a number. A short
        // slice runs now, and afterSlice() starts the timer for the rest and shows the page once
        // it is reached.
        setTarget(kLastPage);
        layoutSlice(kInteractiveMs);
        return;
    }
    if (m_inLayout)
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
    if (m_background_generation) {
        // Before the report is complete, pageCount() is just the pages so far, so a higher number
        // is a valid request and must not be cut down.
        if (m_complete)
            number = std::min(number, pageCount());
        if (isHeld(number)) {
            setTarget(0);
            showPage(number);
            return;
        }
        // If a slice is already running, as when this is called from keepAlive(), layoutSlice()
        // returns at once. The target remains, and the running slice or a later one works towards
        // it.
        setTarget(number);
        layoutSlice(kInteractiveMs);
        return;
    }
    if (m_inLayout)
        return;
    // The report ended before the page asked for, so its last page is shown instead.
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

// Screen pixels per millimetre of paper, the one scale used for painting, scrolling and mouse
// positions. At 96 dpi, 100 % is 96 / 25.4 = 3.78; fitting A4 to the width of an 800 px viewport
// with a blank space of 10 gives 780 / 210 = 3.71.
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
    // A viewport smaller than its margins gives a zero or negative scale, which would break the
    // divisions in toPageMm().
    return std::max(0.05, scale);
}

int ReportViewer::zoomPercentage() const
{
    // Worked back from the real scale, so it also holds for the fitted zooms: 3.71 against 3.78
    // px/mm reads as 98 %.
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
    // Content is the page plus a margin on both sides. A4 at 3.78 px/mm is 1123 px high; with
    // margins of 10 and a viewport of 600 the vertical range is 0 to 543. Content that fits gets a
    // range of 0.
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
    // A page that fits with its margins is centred across, whatever the bar says: 794 px in a
    // viewport of 1000 starts at 103. A wider one follows the bar. Down the page there is no
    // centring, so the top margin stays.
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
    // Marks whole texts, chosen by the same test as in selectedText(), so what is highlighted is
    // what copy() takes. The fill is translucent because it lies over the text already painted.
    if (!m_selection.isNull()) {
        const QColor highlight = palette().color(QPalette::Highlight);
        const QColor fill(highlight.red(), highlight.green(), highlight.blue(), 90);
        for (const PageItem& item : p->items) {
            const auto* t = std::get_if<TextItem>(&item);
            if (!t || t->text.isEmpty() || !t->box.intersects(m_selection))
                continue;
            painter.fillRect(QRectF(r.left() + t->textLeft() * ppm, r.top() + t->box.top() * ppm, t->width * ppm,
                                    t->box.height() * ppm),
                             fill);
        }
    }
    // The hit remembers its page, so its mark disappears when another page is shown and returns
    // with its own.
    if (m_hit && m_hit->page == m_current) {
        const QRectF box(r.left() + m_hit->box.left() * ppm, r.top() + m_hit->box.top() * ppm, m_hit->box.width() * ppm,
                         m_hit->box.height() * ppm);
        painter.fillRect(box, QColor(255, 220, 0, 110));
    }
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitted zooms take their scale from the viewport, so the ranges change even though the
    // page did not.
    updateScrollBars();
}

// Repaints the whole viewport: pageRect() reads the bars again, so no pixels need to be moved.
void ReportViewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ReportViewer::setStatus(const QString& text)
{
    // updateStatus() runs after each slice; listeners hear of it only when the text differs.
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged();
}

// With no page shown, a cancel takes precedence over waiting for the database, and that over
// generating. With a page shown, the count is the real total once complete, and until then the
// pages so far.
void ReportViewer::updateStatus()
{
    const int count = pageCount();
    if (m_current < 1) {
        if (m_cancelled)
            setStatus(tr("Geração do relatório interrompida"));
        else if (m_waitingDb)
            setStatus(tr("Consultando o banco de dados..."));
        else if (m_background_generation && m_run)
            setStatus(tr("Gerando o relatório..."));
        else
            setStatus(QStringLiteral("..."));
    } else if (m_complete) {
        setStatus(tr("Página %1 de %2").arg(m_current).arg(count));
    } else if (m_cancelled) {
        setStatus(tr("Página %1 de %2 (paginação interrompida)").arg(m_current).arg(count));
    } else if (m_background_generation) {
        setStatus(tr("Página %1 de %2…").arg(m_current).arg(count));
    } else {
        setStatus(tr("Página %1").arg(m_current));
    }
}

void ReportViewer::print()
{
    if (!m_report)
        return;
    if (m_inLayout) {
        // Asked while a page is being laid out: printing starts once that page is done.
        m_printPending = true;
        return;
    }
    // Printing runs the report again on the same data and lets window events
    // through: the viewer lays nothing out meanwhile, and its own run, made stale
    // by the print run, starts over afterwards where pages are still missing.
    struct Printing {
        ReportViewer* viewer;
        explicit Printing(ReportViewer* v) : viewer(v)
        {
            viewer->m_idle.stop();
            viewer->m_inLayout = true;
        }
        // Also runs when printing throws, so the viewer cannot stay locked. The timer starts again
        // only if pages are missing and no cancel came in meanwhile.
        ~Printing()
        {
            viewer->m_inLayout = false;
            viewer->updateStatus();
            if (viewer->m_background_generation && !viewer->m_cancelRequested && viewer->needsLayout())
                viewer->m_idle.start();
        }
    } printing(this);
    setStatus(QStringLiteral("Imprimindo..."));
    PrinterDevice::print(*m_report, this, [this](int page) { setStatus(QStringLiteral("Imprimindo página %1").arg(page)); });
}

// Switching on picks up an unfinished report, but not one the user cancelled. Switching off stops
// the timer; pages then come when asked for.
void ReportViewer::setBackgroundGeneration(bool on)
{
    m_background_generation = on;
    if (on && isGenerated() && needsLayout() && !m_cancelled)
        m_idle.start();
    else if (!on)
        m_idle.stop();
}

// Also true during printing, which sets m_inLayout, and between slices, while the timer waits to
// fire.
bool ReportViewer::isGenerating() const
{
    return m_inLayout || m_idle.isActive();
}

// A complete report may still have work to do: with 20 pages laid out and page 5 dropped, a target
// of 5 calls for a new run.
bool ReportViewer::needsLayout() const
{
    if (!m_complete)
        return true;
    if (m_target == 0)
        return false;
    return !isHeld(std::min(m_target, pageCount()));
}

// A target past the end counts as its last page once the end is known: asking for 50 in a report
// of 20 is met when the report is complete and page 20 is held.
bool ReportViewer::targetReached() const
{
    if (m_target == 0)
        return true;
    if (m_target == kLastPage)
        return m_complete && isHeld(pageCount());
    return isHeld(m_complete ? std::min(m_target, pageCount()) : m_target);
}

// Sets the page to show once it is laid out; 0 means none is awaited. Listeners are told when the
// value changes.
void ReportViewer::setTarget(int target)
{
    if (target == m_target)
        return;
    m_target = target;
    if (target != 0) {
        // A request to see a page resumes a cancelled layout.
        m_cancelRequested = false;
        m_cancelled = false;
    }
    emit pendingPageChanged();
}

void ReportViewer::cancelGeneration()
{
    m_idle.stop();
    // The target is cleared before needsLayout() is asked: a complete report that merely awaited a
    // dropped page then has nothing left to cancel.
    setTarget(0);
    if (!m_report || (!m_inLayout && !needsLayout()))
        return; // nothing left to lay out
    // This flag stops the work, through keepAlive() and the loop in layoutSlice(); m_cancelled is
    // what the status text reports.
    m_cancelRequested = true;
    m_cancelled = true;
    updateStatus();
    emit layoutProgress();
}

// Called while a statement runs for the page being laid out. It handles events for up to 20 ms,
// and they may call back into this viewer, where m_inLayout turns away a second layout. False asks
// for the statement to be stopped.
bool ReportViewer::keepAlive()
{
    if (!m_waitingDb) {
        m_waitingDb = true;
        updateStatus();
        emit layoutProgress();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_cancelRequested;
}

// Takes one page from the run and returns true while more may follow. m_run must exist, which
// layoutSlice() sees to.
bool ReportViewer::layOutOne()
{
    std::unique_ptr<Page> page;
    {
        // Events go on while the database computes a statement for this page.
        db::StatementProgress progress([this] { return keepAlive(); });
        page = m_run->nextPage();
    }
    if (m_waitingDb) {
        m_waitingDb = false;
        updateStatus();
    }
    if (!page) {
        m_complete = true;
        return false;
    }
    ++m_runPages;
    const int produced = page->number;
    emit pageLaidOut(*page);
    // On the way to the last page, the newest page might be the last, so each one is kept at first
    // and the one two behind is let go: with page 1 shown, producing page 10 drops page 8.
    const int target = m_target == kLastPage ? produced : m_target;
    const bool keep = m_report->cachePages() || std::abs(produced - m_current) <= 1 || (m_current == 0 && produced == 1)
                      || (target != 0 && std::abs(produced - target) <= 1);
    if (keep)
        storePage(std::move(page));
    else if (m_pages.size() < static_cast<size_t>(produced))
        m_pages.resize(static_cast<size_t>(produced));
    // On the way to the last page a report without page cache holds only the latest pages.
    if (!m_report->cachePages() && m_target == kLastPage && produced > 2 && std::abs(produced - 2 - m_current) > 1)
        m_pages[static_cast<size_t>(produced - 3)].reset();
    if (m_run->finished())
        m_complete = true;
    return !m_complete;
}

// Lays out pages until the budget is spent, the target is reached or there is a first page to
// show. The clock is read after a page, so a slice makes at least one and a slow page can overrun
// the budget.
void ReportViewer::layoutSlice(int budgetMs)
{
    if (m_inLayout || !m_report || !needsLayout() || (m_cancelRequested && m_target == 0)) {
        if (!m_inLayout)
            m_idle.stop();
        return;
    }
    m_cancelRequested = false;
    // A new run is needed when the old one can give no more pages, or when the target lies behind
    // it: at page 40 with page 12 dropped, layout starts again from 1.
    if (!m_run || m_run->stale() || m_run->finished()
        || (m_target != 0 && m_target != kLastPage && m_target <= m_runPages && !isHeld(m_target)))
        restartRun();
    QElapsedTimer clock;
    clock.start();
    m_idle.stop(); // restarted after the slice; it must not fire while events are processed meanwhile
    m_inLayout = true;
    try {
        // The cancel is checked before each page, so one that arrives during a page that still
        // completes takes effect here.
        while (!m_cancelRequested && layOutOne()) {
            if ((m_target != 0 && targetReached()) || (m_current == 0 && !m_pages.empty()) || clock.elapsed() >= budgetMs)
                break;
        }
    } catch (...) {
        m_inLayout = false;
        m_waitingDb = false;
        m_idle.stop();
        m_run.reset(); // the run failed; asking for a page starts a new one
        m_runPages = 0;
        // The error is swallowed here because the user asked for the stop; other errors go on to
        // the caller.
        if (m_cancelRequested) {
            afterSlice(); // the interrupted statement was the cancel taking effect
            return;
        }
        // A failure stops the layout as a cancel does; asking for a page tries again.
        setTarget(0);
        m_cancelRequested = true;
        m_cancelled = true;
        // The state is settled and listeners are told before the error leaves, so the viewer is
        // usable however the caller handles it.
        afterSlice();
        throw;
    }
    // Cleared before afterSlice(), which may call showPage(): ensurePage() refuses to lay out
    // while the flag is set.
    m_inLayout = false;
    afterSlice();
}

// Ends a slice, whether it succeeded, was cancelled or failed: it copies new outline nodes, shows
// the page awaited or the first one, and decides whether the timer goes on. After a failure there
// is no run, so no nodes are copied.
void ReportViewer::afterSlice()
{
    const auto& runOutline = m_run ? m_run->outline() : m_outline;
    if (m_run && runOutline.size() > m_outline.size()) {
        m_outline.insert(m_outline.end(), runOutline.begin() + static_cast<std::ptrdiff_t>(m_outline.size()), runOutline.end());
        emit outlineChanged();
    }
    if (m_target != 0 && targetReached()) {
        const int show = m_target == kLastPage ? pageCount() : std::min(m_target, pageCount());
        // Cleared before the page is shown, so listeners of pageChanged no longer see a page
        // pending.
        setTarget(0);
        showPage(show);
    } else if (m_current == 0 && isHeld(1)) {
        showPage(1);
    }
    updateStatus();
    if (m_background_generation && !m_cancelRequested && needsLayout())
        m_idle.start();
    else
        m_idle.stop();
    emit layoutProgress();
    if (m_printPending) {
        m_printPending = false;
        // Printing starts from the event loop, after this slice and its callers have returned.
        QTimer::singleShot(0, this, [this] { velka::Application::instance().guarded(this, [this] { print(); }); });
    }
}

void ReportViewer::showOutlineNode(const OutlineNode& node)
{
    gotoPage(node.page);
    // A node's y is in millimetres from the top of the page: 100 mm at 3.78 px/mm scrolls to 378.
    verticalScrollBar()->setValue(static_cast<int>(std::lround(node.y * pixelsPerMm())));
}

// Finds the next text item containing the given text, ignoring case. The same text goes on after
// the last hit; a new text, or one without a hit, starts at the page shown.
bool ReportViewer::findNext(const QString& text, bool* wrapped)
{
    if (wrapped)
        *wrapped = false;
    if (!isGenerated() || text.isEmpty())
        return false;
    if (text.compare(m_lastSearch, Qt::CaseInsensitive) != 0 || !m_hit) {
        m_lastSearch = text;
        m_searchPage = std::max(1, m_current);
        // One before the first item, since the scan starts at m_searchItem + 1.
        m_searchItem = -1;
    }
    // The starting point is kept because scan() moves m_searchPage and m_searchItem. After a hit
    // on page 3, item 7, the scan resumes at item 8; the second round covers page 1 up to page 3,
    // item 7, so a sole occurrence is found again.
    const int fromPage = m_searchPage;
    const int fromItem = m_searchItem + 1;
    // Shows the first text containing `text` from (pageNumber, start) on, up to
    // page `lastPage` (0: the end) and, on that page, before item `endItem`.
    const auto scan = [&](int pageNumber, int start, int lastPage, int endItem) {
        while (lastPage == 0 || pageNumber <= lastPage) {
            // Lays out the page if it is missing, so a search can run through the rest of the
            // report. No page means the end.
            const Page* p = page(pageNumber);
            if (!p)
                return false;
            const size_t end = lastPage != 0 && pageNumber == lastPage ? static_cast<size_t>(std::max(0, endItem))
                                                                       : p->items.size();
            for (size_t i = static_cast<size_t>(start); i < end && i < p->items.size(); ++i) {
                const auto* t = std::get_if<TextItem>(&p->items[i]);
                if (t && t->text.contains(text, Qt::CaseInsensitive)) {
                    // Set before gotoPage(), so the repaint it causes already shows the mark.
                    m_hit = SearchHit{pageNumber, t->box, t->text};
                    m_searchPage = pageNumber;
                    m_searchItem = static_cast<int>(i);
                    gotoPage(pageNumber);
                    const int y = static_cast<int>(std::lround(t->box.top() * pixelsPerMm()));
                    // Scrolls only when the top of the hit lies outside the visible part, so hits
                    // close together do not make the page jump.
                    if (y < verticalScrollBar()->value()
                        || y > verticalScrollBar()->value() + viewport()->height() - m_blankSpace * 2)
                        verticalScrollBar()->setValue(y);
                    viewport()->update();
                    return true;
                }
            }
            ++pageNumber;
            start = 0;
        }
        return false;
    };
    if (scan(fromPage, fromItem, 0, 0))
        return true;
    // Round again from the first page, up to where this search began.
    if ((fromPage > 1 || fromItem > 0) && scan(1, 0, fromPage, fromItem)) {
        if (wrapped)
            *wrapped = true;
        return true;
    }
    // Without a hit, repeating the same text starts afresh from the page shown.
    m_hit.reset();
    viewport()->update();
    return false;
}

// Lists the hits in page order without moving the view. Pages not held are laid out on the way, so
// a long report can take a while.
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

// The reverse of the mapping used for painting: with the page at x = 103 and 3.78 px/mm, a click
// at x = 481 is 100 mm. Points beside the page give values below zero or beyond the paper.
QPointF ReportViewer::toPageMm(QPoint viewportPos) const
{
    const QRect r = pageRect();
    const double ppm = pixelsPerMm();
    return QPointF((viewportPos.x() - r.left()) / ppm, (viewportPos.y() - r.top()) / ppm);
}

void ReportViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !currentPage()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The start is kept in millimetres, so scrolling or zooming during the drag does not shift it
    // on the page.
    m_dragStart = toPageMm(event->position().toPoint());
    setSelectionArea(QRectF());
}

void ReportViewer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStart || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Dragging up or to the left gives a negative size, which normalized() turns round.
    setSelectionArea(QRectF(*m_dragStart, toPageMm(event->position().toPoint())).normalized());
}

void ReportViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStart.reset();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ReportViewer::setSelectionArea(const QRectF& area)
{
    const QRectF normalized = area.normalized();
    // An area without width and height, such as a plain click, becomes the null rectangle, which
    // is how the other methods recognise that nothing is selected.
    const QRectF next = normalized.width() > 0 || normalized.height() > 0 ? normalized : QRectF();
    if (next == m_selection)
        return;
    m_selection = next;
    viewport()->update();
    emit selectionChanged();
}

namespace {

// Where a text lines up with the texts above and below it: the edge it is
// aligned to (the middle of a centred one), mm.
double columnAnchor(const TextItem& t)
{
    switch (t.align) {
    case HAlign::Right: return t.box.right();
    case HAlign::Center: return t.box.center().x();
    case HAlign::Left: break;
    }
    return t.box.left();
}

// Anchors closer than this belong to one column (a layout's bands line their
// columns up to a few tenths of a millimetre).
constexpr double kColumnTolerance = 1.0;

} // namespace

// Turns texts into lines separated by line breaks, with tabs between columns. Columns are worked
// out over all the texts given, so the same column index holds on each line.
QString ReportViewer::readingOrder(std::vector<const TextItem*> items)
{
    // The columns: the anchors of all the texts, those close together taken as one.
    std::vector<double> anchors;
    anchors.reserve(items.size());
    for (const TextItem* t : items)
        anchors.push_back(columnAnchor(*t));
    std::sort(anchors.begin(), anchors.end());
    std::vector<double> columnStarts; // the smallest anchor of each column
    // Each anchor is compared with the one before it, not with the start of the column: 10, 10.4,
    // 60 and 60.2 give columns at 10 and 60, while 10, 10.8 and 11.6 are a single one.
    for (size_t i = 0; i < anchors.size(); ++i)
        if (i == 0 || anchors[i] - anchors[i - 1] > kColumnTolerance)
            columnStarts.push_back(anchors[i]);
    const auto columnOf = [&](const TextItem* t) {
        // Finds the first column starting beyond the anchor and steps back one: with starts 10 and
        // 60, an anchor of 10.4 stops at index 1 and belongs to column 0.
        const auto after = std::upper_bound(columnStarts.begin(), columnStarts.end(), columnAnchor(*t));
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, after - columnStarts.begin() - 1));
    };

    // A stable sort leaves texts with the same top in the order the page holds them.
    std::stable_sort(items.begin(), items.end(), [](const TextItem* a, const TextItem* b) { return a->box.top() < b->box.top(); });
    QStringList lines;
    size_t i = 0;
    while (i < items.size()) {
        // A line: the texts whose middle lies within the first one's height.
        const double top = items[i]->box.top();
        const double bottom = items[i]->box.bottom();
        std::vector<const TextItem*> line;
        // With a first text from 20 to 25 mm, one whose middle is at 24 joins the line and one at
        // 27 begins the next.
        while (i < items.size() && items[i]->box.center().y() >= top && items[i]->box.center().y() <= bottom)
            line.push_back(items[i++]);
        // A box of negative height fails its own test. Taking it anyway makes sure the loop moves
        // on.
        if (line.empty())
            line.push_back(items[i++]);
        // Sorted by where the text itself starts, so that texts sharing a cell are joined from
        // left to right.
        std::stable_sort(line.begin(), line.end(),
                         [](const TextItem* a, const TextItem* b) { return a->textLeft() < b->textLeft(); });
        // Each text in its column's cell, so a line with fewer texts keeps them
        // under the same titles when pasted into a spreadsheet.
        QStringList cells;
        for (const TextItem* t : line) {
            const auto column = static_cast<qsizetype>(columnOf(t));
            // Cells are added up to the column needed: a text alone in column 2 gives two empty
            // cells, and so two tabs before it.
            while (cells.size() <= column)
                cells << QString();
            QString& cell = cells[column];
            cell = cell.isEmpty() ? t->text : cell + QLatin1Char(' ') + t->text;
        }
        // Leading empty cells stay (they place the line); trailing ones do not.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Returns the texts touched by the selection, each one whole even if the area covers part of it.
QString ReportViewer::selectedText() const
{
    const Page* p = currentPage();
    if (!p || m_selection.isNull())
        return QString();
    std::vector<const TextItem*> items;
    for (const PageItem& item : p->items)
        if (const auto* t = std::get_if<TextItem>(&item); t && !t->text.isEmpty() && t->box.intersects(m_selection))
            items.push_back(t);
    return readingOrder(std::move(items));
}

// Reads a page already held and lays nothing out; a page that was dropped or not reached gives an
// empty string.
QString ReportViewer::pageText(int number) const
{
    const Page* p = laidOutPage(number);
    if (!p)
        return QString();
    std::vector<const TextItem*> items;
    for (const PageItem& item : p->items)
        if (const auto* t = std::get_if<TextItem>(&item); t && !t->text.isEmpty())
            items.push_back(t);
    return readingOrder(std::move(items));
}

void ReportViewer::copy()
{
    // Without a selection the whole page shown is copied. If there is no text, the clipboard keeps
    // what it had.
    const QString text = m_selection.isNull() ? pageText(m_current) : selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

} // namespace velka::report
