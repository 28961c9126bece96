#pragma once
// The Screen device: a scrolling page area that shows one page of a report at a
// time. Pages are laid out when first shown (page 1 as soon as it is ready) and
// kept in a page cache for navigation; reports that do not cache pages keep only
// the pages around the one shown and lay the others out again when needed.
#include "platform/report/PageDocument.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>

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
    void gotoPage(int page);
    int absolutePageNo() const { return m_current; }
    // Pages laid out so far; the total once pageCountKnown().
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    bool pageCountKnown() const;
    // The page shown (nullptr before generation).
    const Page* currentPage() const;
    // A laid-out page (generating up to it); nullptr beyond the report.
    const Page* page(int number);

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

    // Lays pages out in idle time until the report is complete.
    void setBackgroundGeneration(bool on);
    bool backgroundGeneration() const { return m_background_generation; }

    // --- outline and search ---
    const std::vector<OutlineNode>& outline() const { return m_outline; }
    // Goes to an outline node's page and scrolls its top into view.
    void showOutlineNode(const OutlineNode& node);
    // Finds the next text item containing `text` (case-insensitive) after the
    // last hit, laying pages out as needed; shows and marks it. False at the end.
    bool findNext(const QString& text);
    // Every hit in the whole report (lays out every page).
    std::vector<SearchHit> findAll(const QString& text);
    const std::optional<SearchHit>& currentHit() const { return m_hit; }

signals:
    void pageChanged();
    void statusChanged();
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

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
    void generateInBackground();

    Report* m_report = nullptr;
    std::unique_ptr<ReportRun> m_run;
    int m_runPages = 0; // pages the current run has laid out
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
};

} // namespace velka::report
