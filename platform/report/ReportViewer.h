#pragma once
// The Screen device: a scrolling page area that shows one page of a report at a
// time. Pages are laid out when first shown (page 1 as soon as it is ready) and
// kept in a page cache for navigation; reports that do not cache pages keep only
// the pages around the one shown and lay the others out again when needed.
//
// With background generation on, the viewer lays pages out by itself in time
// slices on the window's thread (a zero timer), so the window never waits longer
// than a slice: page 1 shows as soon as it exists, the page count grows in the
// status text, and a page asked for before it exists (pendingPage()) is shown
// once it is laid out. While the database computes a statement for the report,
// window events are still processed every few tens of milliseconds, and a
// cancel interrupts the statement.
//
// The mouse selects the texts of the shown page inside a dragged rectangle;
// copy() puts the selection (or the whole page) on the clipboard.
#include "platform/report/PageDocument.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <optional>
#include <memory>
#include <vector>

namespace velka::report {

class Report;
class ReportRun;

class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { Percentage, WholePage, PageWidth };

    struct SearchHit {
        int page = 0;
        QRectF box; // mm on the page
        QString text;
    };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    Report* report() const { return m_report; }
    // Binds the viewer to a report; drops the pages of the previous one.
    void setReport(Report* report);

    // Starts a new generation of the report into the viewer and shows page 1.
    void generate();
    bool isGenerated() const { return m_run != nullptr || !m_pages.empty(); }

    // --- navigation (each emits pageChanged when the page shown changes) ---
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Goes to a page; numbers beyond the report go to its last page, 0 and below to the first.
    // With background generation a page not laid out yet becomes the pending page.
    void gotoPage(int page);
    int absolutePageNo() const { return m_current; }
    // Pages laid out so far; the total once pageCountKnown().
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    bool pageCountKnown() const;
    // The page shown (nullptr before generation).
    const Page* currentPage() const;
    // A laid-out page (generating up to it); nullptr beyond the report, or while
    // a page is being laid out (the call came from an event processed meanwhile).
    const Page* page(int number);
    // A page laid out and held in memory, without laying anything out; nullptr otherwise.
    const Page* laidOutPage(int number) const;

    // --- zoom ---
    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // The zoom in effect, in percent of the paper's real size.
    int zoomPercentage() const;
    // Sets a fixed percentage (and the setting to Percentage).
    void setZoomPercentage(int percent);
    // Pixels per millimetre on screen now.
    double pixelsPerMm() const;

    // --- looks ---
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor& color);
    // Pixels of background around the page.
    int blankSpace() const { return m_blankSpace; }
    void setBlankSpace(int pixels);

    QString statusText() const { return m_status; }

    // Prints the report on the printer device (a new run) and comes back to the screen.
    void print();

    // --- laying out in the background ---
    // Lays pages out in time slices until the report is complete.
    void setBackgroundGeneration(bool on);
    bool backgroundGeneration() const { return m_background_generation; }
    // The longest a slice of background layout keeps the window waiting, ms.
    void setSliceMs(int ms) { m_sliceMs = std::max(1, ms); }
    int sliceMs() const { return m_sliceMs; }
    // Pages are being laid out (in the background or for a pending page).
    bool isGenerating() const;
    // Stops laying out: the pages laid out stay and the count stops; a statement
    // the database computes for the report is interrupted. Asking for a page that
    // is not laid out (navigation) lays out again.
    void cancelGeneration();
    bool generationCancelled() const { return m_cancelled; }
    // The page asked for and not laid out yet: 0 none, kLastPage the last page.
    static constexpr int kLastPage = INT_MAX;
    int pendingPage() const { return m_target; }
    // A page has taken long to lay out: the database is computing a statement.
    bool waitingForDatabase() const { return m_waitingDb; }

    // --- text ---
    // Selects the texts of the shown page whose boxes meet `area` (mm on the
    // page); an empty area clears the selection. A new page clears it too.
    void setSelectionArea(const QRectF& area);
    QRectF selectionArea() const { return m_selection; }
    // The selected texts in reading order: lines from top to bottom, the texts of
    // a line from left to right, each in its column: the texts taken together
    // line up on a few edges (the edge each is aligned to), and a line has one
    // tab-separated cell per such column up to its last text, empty where it has
    // no text. Empty without a selection.
    QString selectedText() const;
    // Every text of a page held in memory, in reading order (empty otherwise).
    QString pageText(int number) const;
    // Copies the selection, or the shown page's text when nothing is selected, to
    // the clipboard.
    void copy();

    // --- outline and search ---
    const std::vector<OutlineNode>& outline() const { return m_outline; }
    // Goes to an outline node's page and scrolls its top into view.
    void showOutlineNode(const OutlineNode& node);
    // Finds the next text item containing `text` (case-insensitive) after the
    // last hit, laying pages out as needed; shows and marks it. At the end of the
    // report the search goes on from page 1 up to where it began, and sets
    // *wrapped when the text was found that way. False when no text has it.
    bool findNext(const QString& text, bool* wrapped = nullptr);
    // Every hit in the whole report (lays out every page).
    std::vector<SearchHit> findAll(const QString& text);
    const std::optional<SearchHit>& currentHit() const { return m_hit; }

signals:
    void pageChanged();
    void statusChanged();
    void outlineChanged();
    // The pages laid out grew, or layout started, stopped or finished.
    void layoutProgress();
    // A page was asked for before it existed, or that wait ended.
    void pendingPageChanged();
    void selectionChanged();
    // Every page as it is laid out, before the viewer decides whether to hold it
    // (the thumbnail strip draws the pages of a report without page cache here).
    void pageLaidOut(const velka::report::Page& page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Lays pages out until `number` exists (or the report ends); true when it does.
    bool ensurePage(int number);
    void restartRun();
    void storePage(std::unique_ptr<Page> page);
    void trimCache();
    void showPage(int number);
    void updateScrollBars();
    void setStatus(const QString& text);
    void updateStatus();
    QRect pageRect() const;
    // Background layout: one slice of at most `budgetMs`, stopping early at the pending page.
    void layoutSlice(int budgetMs);
    // Lays out the run's next page; false once the report is complete.
    bool layOutOne();
    // Called while a page takes long to lay out: processes window events; false to stop.
    bool keepAlive();
    bool isHeld(int number) const;
    bool needsLayout() const;
    bool targetReached() const;
    void setTarget(int target);
    void afterSlice();
    QPointF toPageMm(QPoint viewportPos) const;
    static QString readingOrder(std::vector<const TextItem*> items);

    Report* m_report = nullptr;
    std::unique_ptr<ReportRun> m_run;
    int m_runPages = 0; // pages the current run has laid out
    QDateTime m_printTime; // the first run's, printed by every run until generate() again
    bool m_complete = false;
    std::vector<std::shared_ptr<Page>> m_pages; // null where a page was dropped
    std::vector<OutlineNode> m_outline;
    int m_current = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercent = 100;
    QColor m_background;
    QColor m_pageColor;
    int m_blankSpace = 30;
    QString m_status;
    std::optional<SearchHit> m_hit;
    QString m_lastSearch;
    int m_searchPage = 0;
    int m_searchItem = -1;
    bool m_background_generation = false;
    QTimer m_idle;
    int m_sliceMs = 50;
    bool m_inLayout = false;      // a page is being laid out (events may be processed meanwhile)
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    bool m_waitingDb = false;
    bool m_printPending = false;
    int m_target = 0;
    QRectF m_selection;           // mm on the shown page
    std::optional<QPointF> m_dragStart;
};

} // namespace velka::report
