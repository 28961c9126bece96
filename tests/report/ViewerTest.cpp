// The viewer widget: lazy pages and the page cache, navigation limits, status
// texts, printing from the viewer, search, the outline panel, zoom settings;
// layout in the background (growing count, pending pages, cancel), the
// thumbnail strip, text selection and copy.
#include "ReportFixture.h"

#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportOutlineView.h"
#include "platform/report/ReportThumbnailView.h"
#include "platform/report/ReportViewer.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProgressDialog>
#include <QTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace velka::report;
using namespace velka::report::test;

namespace {

// Ten pages of ten rows; `cache` sets the report's page cache.
std::unique_ptr<Report> tenPages(MemoryPipeline& rows, bool cache)
{
    // A page of 60 mm less two 5 mm margins leaves 50 mm, so ten 5 mm rows fit and page n opens
    // with row 10(n-1)+1: page 5 starts at "Linha 41". The tests below take their expected texts
    // from this sum, so a change to the height, the margin or the row count breaks them.
    auto report = Report::parse(QStringLiteral("report v {\n page width=100 height=60 margin=5\n data rows\n cache-pages %1\n"
                                               " detail height=5 { text n 0 0 40 5 field=N }\n}")
                                    .arg(cache ? QStringLiteral("yes") : QStringLiteral("no")));
    rows.setFields({QStringLiteral("N")});
    std::vector<QVariantList> data;
    for (int i = 1; i <= 100; ++i)
        data.push_back({QStringLiteral("Linha %1").arg(i)});
    rows.setRows(std::move(data));
    // The report is given the address of the caller's rows, so callers declare the pipeline before
    // the report and it is destroyed after it.
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    return report;
}

// Rows that take a while to read, as a database's would: 2 ms a row, 20 ms a page of tenPages.
class SlowRows : public MemoryPipeline {
public:
    using MemoryPipeline::MemoryPipeline;
    void next() override
    {
        // The sleep comes before each step, so a hundred rows cost at least 200 ms. That leaves
        // time for a test to look at a layout that is still going on.
        QThread::usleep(2000);
        MemoryPipeline::next();
    }
};

// Processes events until `done` holds or five seconds pass; true when it holds.
bool waitFor(const std::function<bool()>& done)
{
    // The condition is tested before any event is processed, so one that already holds returns at
    // once. It is tested again after the loop, so a condition met in the last round still counts.
    // It may therefore run many times and must have no side effects.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QString firstText(const ReportViewer& viewer)
{
    // Gives an empty string both when no page is shown yet and when the page has no texts, as
    // value(0) does not fail on an empty list.
    return viewer.currentPage() ? viewer.currentPage()->texts().value(0) : QString();
}


// While in scope, the printer prints to a PDF file at path.
struct PrintToPdf {
    explicit PrintToPdf(const QString& path)
    {
        // The factory is shared by the whole program, not tied to one report. The lambda holds its
        // own copy of path, so the caller's string need not live on, and each call makes a new
        // printer writing to that same file.
        PrinterDevice::setPrinterFactory([path] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return printer;
        });
    }
    // An empty factory takes the PDF one out again, so later tests do not print to this path.
    ~PrintToPdf() { PrinterDevice::setPrinterFactory({}); }
    // A copy would clear the factory when it was destroyed, while the first object was still in
    // scope.
    PrintToPdf(const PrintToPdf&) = delete;
    PrintToPdf& operator=(const PrintToPdf&) = delete;
};

} // namespace

TEST(ReportViewer, NavigatesLazilyAndKeepsOrDropsPages)
{
    for (const bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "page cache" : "no page cache");
        MemoryPipeline rows;
        auto report = tenPages(rows, cache);
        ReportViewer viewer;
        viewer.resize(600, 400);
        viewer.setReport(report.get());
        // Attached after setReport, so the count at the end of the loop starts with generate().
        QSignalSpy pageChanged(&viewer, &ReportViewer::pageChanged);
        viewer.generate();
        EXPECT_EQ(viewer.absolutePageNo(), 1);
        EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1"));
        // Until the layout reaches the end, pageCount() is the number of pages laid out so far,
        // which is why it is 1 here and 5 after gotoPage(5), although the report has ten.
        EXPECT_FALSE(viewer.pageCountKnown());
        EXPECT_EQ(viewer.pageCount(), 1);

        viewer.gotoPage(5);
        EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 41"));
        EXPECT_EQ(viewer.pageCount(), 5);
        viewer.lastPage();
        EXPECT_EQ(viewer.absolutePageNo(), 10);
        EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 10 de 10"));
        viewer.nextPage(); // stays on the last page
        EXPECT_EQ(viewer.absolutePageNo(), 10);
        viewer.gotoPage(99);
        EXPECT_EQ(viewer.absolutePageNo(), 10);
        // Going forward from page 1 to page 10 took a single pass over the data, and asking for
        // pages past the end did not start another.
        EXPECT_EQ(rows.firstCalls(), 1);

        // Back to the start: the cache has it; without cache the report is laid out again.
        viewer.firstPage();
        EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 1"));
        EXPECT_EQ(rows.firstCalls(), cache ? 1 : 2);
        viewer.priorPage();
        EXPECT_EQ(viewer.absolutePageNo(), 1);
        // Seven calls were made since the spy was attached: generate, gotoPage(5), lastPage,
        // nextPage, gotoPage(99), firstPage and priorPage. The total matches one signal per call,
        // counting the three that leave the page number as it was.
        EXPECT_EQ(pageChanged.count(), 7);
    }
}

TEST(ReportViewer, PrintsAFreshRunAndCarriesOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("viewer.pdf"));
    // Must stay in scope until print() has returned, since its destructor removes the PDF factory.
    const PrintToPdf printTo(path);
    MemoryPipeline rows;
    auto report = tenPages(rows, true);
    report->setShowPrintDialog(false);
    ReportViewer viewer;
    viewer.setReport(report.get());
    viewer.generate();
    viewer.gotoPage(2);
    QStringList statuses;
    // The status is collected at each change because the printing texts are gone by the time
    // print() returns.
    QObject::connect(&viewer, &ReportViewer::statusChanged, [&] { statuses << viewer.statusText(); });
    viewer.print();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Imprimindo página 10")));
    // The text has no total: printing went through all ten pages, but the viewer itself has laid
    // out just two and still does not know the count.
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 2"));
    // Printing ran the report again; the viewer's own run went stale and starts over when needed.
    viewer.gotoPage(3);
    EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 21"));
}

TEST(ReportViewer, FindsTextAcrossPages)
{
    MemoryPipeline rows;
    auto report = tenPages(rows, true);
    ReportViewer viewer;
    viewer.setReport(report.get());
    viewer.generate();
    // The search ignores case and matches part of a text, so "linha 7" hits row 7 and rows 70 to
    // 79, eleven in all. Row 7 is on page 1 and row 70 is the last row of page 7.
    EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7")));
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 7"));
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7")));
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 70"));
    EXPECT_EQ(viewer.absolutePageNo(), 7);
    // Nine more steps from row 70 lead through 71 to 79, the last hit, so the next call has to
    // wrap.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7")));
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 79"));
    // Past the last one the search goes round from page 1, and says so.
    bool wrapped = false;
    EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7"), &wrapped));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 7"));
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7"), &wrapped));
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 70"));
    EXPECT_EQ(viewer.findAll(QStringLiteral("Linha 1")).size(), 12u); // 1, 10..19, 100

    // A new search from page 9 for a text only before it finds it on the way round;
    // a text nowhere in the report is not found, wherever the search began.
    viewer.gotoPage(9);
    // A different text starts a new search at the page shown. Page 9 begins at row 81, while the
    // matches are row 5 and rows 50 to 59, so nothing is found up to row 100 and the search goes
    // on from page 1.
    EXPECT_TRUE(viewer.findNext(QStringLiteral("Linha 5"), &wrapped));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 5"));
    // A failed search also sets wrapped back to false, after the true of the call before, and
    // drops the earlier hit instead of leaving it current.
    EXPECT_FALSE(viewer.findNext(QStringLiteral("Linha 101"), &wrapped));
    EXPECT_FALSE(wrapped);
    EXPECT_FALSE(viewer.currentHit());
}

TEST(ReportViewer, EveryPageOfARunShowsTheRunsPrintTime)
{
    // Each reading of the clock is a minute later than the one before.
    int readings = 0;
    // The lambda advances readings each time it is called, so a second reading within one run
    // would show up as a later minute: 06:57, then 06:58. The clock is shared by all reports, not
    // owned by this one.
    Report::setClock([&readings] { return QDateTime(QDate(2026, 12, 18), QTime(6, 57)).addSecs(60 * readings++); });
    auto report = Report::parse(QStringLiteral(
        "report v {\n page width=100 height=60 margin=5\n data rows\n cache-pages no\n"
        " detail height=5 { text n 0 0 40 5 field=N }\n"
        " page-footer height=5 { system t 50 0 40 5 variable=print-datetime format=\"dd/mm/yyyy hh:nn\" }\n}"));
    MemoryPipeline rows({QStringLiteral("N")});
    for (int i = 1; i <= 60; ++i)
        rows.addRow({QStringLiteral("Linha %1").arg(i)});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    ReportViewer viewer;
    viewer.setReport(report.get());
    // The footer is the last band on the page, so its print time is the last text.
    const auto printTime = [&viewer] { return viewer.currentPage()->texts().last(); };
    viewer.generate();
    const QString first = printTime();
    EXPECT_EQ(first, QStringLiteral("18/12/2026 06:57"));
    // Without page cache the viewer lays pages out again on the way back: the
    // same run for the user, the same time on every page.
    viewer.lastPage();
    EXPECT_EQ(printTime(), first);
    viewer.firstPage();
    // Makes sure the check that follows means something: page 1 really comes from another pass
    // over the data, not from a page kept in memory.
    EXPECT_GT(rows.firstCalls(), 1) << "page 1 was laid out again";
    EXPECT_EQ(printTime(), first);
    viewer.gotoPage(4);
    EXPECT_EQ(printTime(), first);
    // A new generation is a new run, with the clock's time.
    viewer.generate();
    EXPECT_NE(printTime(), first);
    // The clock holds a reference to the local readings, so it must be taken out before this
    // function ends. The checks above are EXPECTs, which do not leave the test when they fail, so
    // this line is still reached.
    Report::setClock({});
}

TEST(ReportViewer, CopiedLinesKeepEachTextInItsColumn)
{
    // An advance line and its documents: the document lines have no text under
    // the first two titles, and an amount's box is a little off its title's.
    auto report = Report::parse(QStringLiteral(R"layout(
report t {
  page width=120 height=60 margin=5
  data rows
  page-header height=5 {
    label h1 0 0 20 5 "Empresa"
    label h2 25 0 25 5 "Valor" align=right
    label h3 55 0 25 5 "Compensado" align=right
    label h4 85 0 25 5 "Ressarcido" align=right
  }
  detail height=5 {
    text a 0 0 20 5 field=A
    text b 25 0 25 5 field=B align=right
    text c 55.3 0 24.8 5 field=C align=right
    text d 85 0 25.2 5 field=D align=right
  }
})layout"));
    // Null strings leave cells empty, so the second row has just an amount in the third column and
    // the third row just one in the fourth. Their place has to come from the header's columns, not
    // from the number of texts on the line.
    MemoryPipeline rows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
                        {{QStringLiteral("1"), QStringLiteral("500,00"), QStringLiteral("100,00"), QString()},
                         {QString(), QString(), QStringLiteral("300,00"), QString()},
                         {QString(), QString(), QString(), QStringLiteral("200,00")}});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    ReportViewer viewer;
    viewer.setReport(report.get());
    viewer.generate();
    // Each empty column before a text gives a tab, while empty columns after the last text give
    // none: the first row ends at "100,00" with no tab for the fourth column. The amounts' right
    // edges lie 0.1 and 0.2 mm past their titles' edges and must still fall in the same column.
    EXPECT_EQ(viewer.pageText(1), QStringLiteral("Empresa\tValor\tCompensado\tRessarcido\n"
                                                 "1\t500,00\t100,00\n"
                                                 "\t\t300,00\n"
                                                 "\t\t\t200,00"));
    // A selection of the amounts only: its own columns.
    viewer.setSelectionArea(QRectF(60, 10, 55, 14));
    // The area runs from x 60 to 115 and y 10 to 24 on the page. It meets the third and fourth
    // columns of all three rows, the last one (20 to 25) only in part, and merely touches the
    // header's lower edge at 10, which does not select it. Columns are counted from the first one
    // selected, so "200,00" has one tab here, not three.
    EXPECT_EQ(viewer.selectedText(), QStringLiteral("100,00\n300,00\n\t200,00"));
}

TEST(ReportViewer, OutlinePanelListsPagesAndGroupValues)
{
    GroupedReport r;
    r.addAdvance(1, QStringLiteral("Fornecedor A"), 101, 1, 0);
    r.addAdvance(1, QStringLiteral("Fornecedor A"), 102, 1, 0);
    for (int k = 0; k < 13; ++k)
        r.addAdvance(2, QStringLiteral("Fornecedor B"), 110 + k, 10, 0);
    ReportViewer viewer;
    ReportOutlineView outline;
    outline.setViewer(&viewer);
    viewer.setReport(r.report.get());
    viewer.setBackgroundGeneration(true);
    viewer.generate();
    for (int i = 0; i < 100 && !viewer.pageCountKnown(); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(viewer.pageCountKnown()); // laid out in idle time
    // An ASSERT, because the items are used without a null check below.
    ASSERT_EQ(outline.topLevelItemCount(), 2);
    QTreeWidgetItem* page1 = outline.topLevelItem(0);
    EXPECT_EQ(page1->text(0), QStringLiteral("Página 1"));
    ASSERT_EQ(page1->childCount(), 1);
    EXPECT_EQ(page1->child(0)->text(0), QStringLiteral("Fornecedor A"));
    ASSERT_EQ(page1->child(0)->childCount(), 2);
    EXPECT_EQ(page1->child(0)->child(1)->text(0), QStringLiteral("102"));
    QTreeWidgetItem* supplierB = outline.topLevelItem(1)->child(0);
    EXPECT_EQ(supplierB->text(0), QStringLiteral("Fornecedor B"));
    // Emitting the tree's signal stands for a mouse click, so the widgets need not be shown.
    emit outline.itemClicked(supplierB, 0);
    EXPECT_EQ(viewer.absolutePageNo(), 2);
}

TEST(ReportViewer, ZoomSettings)
{
    MemoryPipeline rows;
    auto report = tenPages(rows, true); // pages of 100 x 60 mm
    ReportViewer viewer;
    viewer.resize(700, 500);
    viewer.setReport(report.get());
    viewer.generate();
    const int blank = viewer.blankSpace();
    viewer.setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    // The blank space is kept on both sides of the 100 mm page, hence twice.
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), (viewer.viewport()->width() - 2.0 * blank) / 100.0);
    viewer.setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    // The smaller of the two scales is taken, so that the page fits both in width and in height.
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), std::min((viewer.viewport()->width() - 2.0 * blank) / 100.0,
                                                    (viewer.viewport()->height() - 2.0 * blank) / 60.0));
    viewer.setZoomPercentage(150);
    // A percentage is relative to real size: at 96 dpi, 100 % is 96 / 25.4 = 3.78 pixels per mm
    // and 150 % is 5.67. It no longer depends on the size of the viewport.
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), viewer.logicalDpiX() / 25.4 * 1.5);
    EXPECT_EQ(viewer.zoomPercentage(), 150);
    // The scroll range is what the page and its two blank strips exceed the viewport by, and 0
    // when they fit.
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(),
              std::max(0, static_cast<int>(std::lround(60 * viewer.pixelsPerMm())) + 2 * blank - viewer.viewport()->height()));
}

TEST(ReportViewer, BackgroundLayoutShowsPageOneFirstAndGrowsTheCountToItsFinalFigure)
{
    for (const bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "page cache" : "no page cache");
        SlowRows rows;
        auto report = tenPages(rows, cache);
        ReportViewer viewer;
        viewer.resize(600, 400);
        viewer.setReport(report.get());
        viewer.setBackgroundGeneration(true);
        // One millisecond is less than a single slow row takes, so the layout is spread over many
        // turns of the event loop and the intermediate counts can be observed.
        viewer.setSliceMs(1);
        QStringList statuses;
        std::vector<int> counts;
        bool pageOneBeforeTheEnd = false;
        QObject::connect(&viewer, &ReportViewer::statusChanged, [&] { statuses << viewer.statusText(); });
        QObject::connect(&viewer, &ReportViewer::layoutProgress, [&] {
            counts.push_back(viewer.pageCount());
            if (viewer.absolutePageNo() == 1 && !viewer.pageCountKnown())
                pageOneBeforeTheEnd = true;
        });
        viewer.generate();
        EXPECT_EQ(viewer.currentPage(), nullptr); // the first slice comes from the event loop
        EXPECT_TRUE(viewer.isGenerating());
        ASSERT_TRUE(waitFor([&] { return viewer.pageCountKnown(); }));
        EXPECT_TRUE(pageOneBeforeTheEnd);
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        // At least three of the reports must come with 2 to 9 pages done. A layout that ran
        // through in one go would report 10 at once and fail here.
        EXPECT_GT(std::count_if(counts.begin(), counts.end(), [](int n) { return n > 1 && n < 10; }), 2)
            << "the count grows in steps";
        EXPECT_TRUE(statuses.contains(QStringLiteral("Página 1 de 1…")));
        EXPECT_TRUE(statuses.contains(QStringLiteral("Página 1 de 5…")));
        EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 10"));
        EXPECT_FALSE(viewer.isGenerating());
        EXPECT_EQ(viewer.absolutePageNo(), 1); // the layout does not move the page shown
        // Checked before the jumps below, since going back to page 3 without page cache reads the
        // rows again.
        EXPECT_EQ(rows.firstCalls(), 1);
        viewer.lastPage();
        ASSERT_TRUE(waitFor([&] { return viewer.absolutePageNo() == 10; }));
        EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 91"));
        viewer.gotoPage(3); // laid out again from the start without page cache
        ASSERT_TRUE(waitFor([&] { return viewer.absolutePageNo() == 3; }));
        EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 21"));
        // Laying out again from the start must not bring the known count back down to the few
        // pages done so far.
        EXPECT_EQ(viewer.pageCount(), 10);
    }
}

TEST(ReportViewer, PageAskedForBeforeItExistsIsShownOnceLaidOut)
{
    SlowRows rows;
    auto report = tenPages(rows, true);
    ReportViewer viewer;
    viewer.setReport(report.get());
    viewer.setBackgroundGeneration(true);
    viewer.setSliceMs(1);
    viewer.generate();
    // generate() leaves no page shown, so the test waits for page 1 before it attaches the spy.
    // That way the spy counts just the wait for page 9.
    ASSERT_TRUE(waitFor([&] { return viewer.currentPage() != nullptr; }));
    QSignalSpy pending(&viewer, &ReportViewer::pendingPageChanged);
    QElapsedTimer call;
    call.start();
    viewer.gotoPage(9); // 160 ms of rows away: more than one interactive slice
    EXPECT_LT(call.elapsed(), 1000);
    EXPECT_EQ(viewer.pendingPage(), 9);
    EXPECT_LT(viewer.absolutePageNo(), 9);
    ASSERT_TRUE(waitFor([&] { return viewer.absolutePageNo() == 9; }));
    EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 81"));
    EXPECT_EQ(viewer.pendingPage(), 0);
    EXPECT_EQ(pending.count(), 2); // the wait began and ended
    viewer.lastPage();
    ASSERT_TRUE(waitFor([&] { return viewer.absolutePageNo() == 10; }));
    EXPECT_TRUE(viewer.pageCountKnown());
    viewer.gotoPage(99); // beyond the report: its last page, at once
    EXPECT_EQ(viewer.absolutePageNo(), 10);
    EXPECT_EQ(viewer.pendingPage(), 0);
}

TEST(ReportViewer, CancelStopsTheLayoutKeepsItsPagesAndNavigationResumesIt)
{
    SlowRows rows;
    auto report = tenPages(rows, true);
    ReportViewer viewer;
    viewer.setReport(report.get());
    viewer.setBackgroundGeneration(true);
    viewer.setSliceMs(1);
    viewer.generate();
    ASSERT_TRUE(waitFor([&] { return viewer.pageCount() >= 3; }));
    viewer.lastPage();
    // The number of the last page is not known yet, so a special value stands for it while the
    // request waits.
    EXPECT_EQ(viewer.pendingPage(), ReportViewer::kLastPage);
    viewer.cancelGeneration();
    EXPECT_FALSE(viewer.isGenerating());
    EXPECT_EQ(viewer.pendingPage(), 0);
    EXPECT_TRUE(viewer.generationCancelled());
    // Read after the cancel, as lastPage() may have laid out more than the three pages waited for.
    const int laidOut = viewer.pageCount();
    // The event loop runs for 60 ms, long enough for about three more pages at 20 ms each if the
    // layout were still going.
    QTest::qWait(60);
    EXPECT_EQ(viewer.pageCount(), laidOut) << "nothing is laid out after the cancel";
    EXPECT_FALSE(viewer.pageCountKnown());
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página %1 de %2 (paginação interrompida)").arg(viewer.absolutePageNo()).arg(laidOut));
    // The pages laid out stay usable.
    viewer.gotoPage(2);
    EXPECT_EQ(viewer.absolutePageNo(), 2);
    EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 11"));
    // Asking for the last page lays out again, to the end.
    viewer.lastPage();
    ASSERT_TRUE(waitFor([&] { return viewer.absolutePageNo() == 10; }));
    EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 91"));
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 10 de 10"));
}

TEST(ReportViewer, SelectionAndCopyTakeTheTextsInReadingOrder)
{
    // The amount is declared before the name but stands to its right, so the order of the copied
    // texts shows that position counts, not the order in the layout.
    auto report = Report::parse(QStringLiteral(R"layout(
report t {
  page width=100 height=60 margin=5
  data rows
  detail height=6 {
    text value 40 0 30 5 field=V align=right
    text name 0 0 30 5 field=N
  }
})layout"));
    MemoryPipeline rows({QStringLiteral("N"), QStringLiteral("V")},
                        {{QStringLiteral("Ana"), QStringLiteral("1,00")}, {QStringLiteral("Bia"), QStringLiteral("2,00")},
                         {QStringLiteral("Caio"), QStringLiteral("3,00")}});
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    ReportViewer viewer;
    viewer.resize(600, 400);
    viewer.setReport(report.get());
    viewer.generate();
    EXPECT_EQ(viewer.pageText(1), QStringLiteral("Ana\t1,00\nBia\t2,00\nCaio\t3,00"));
    EXPECT_TRUE(viewer.selectedText().isEmpty());

    // Without a selection Ctrl+C takes the page; with one, what it touches.
    QGuiApplication::clipboard()->clear();
    viewer.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), viewer.pageText(1));
    // The area covers y 12 to 20 and x 50 to 80. The rows' texts lie at 5 to 10, 11 to 16 and 17
    // to 22 mm, so the first is missed and partial overlap takes the other two; the names end at x
    // 35.
    viewer.setSelectionArea(QRectF(50, 12, 30, 8)); // the amounts of the last two rows
    EXPECT_EQ(viewer.selectedText(), QStringLiteral("2,00\n3,00"));
    viewer.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2,00\n3,00"));

    // Dragging the mouse over the page selects; a click clears.
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // Measured after the window is exposed, since showing it can change the size of the viewport
    // and with it the place of the page.
    const double ppm = viewer.pixelsPerMm();
    const QRect page(viewer.viewport()->rect().center().x() - int(50 * ppm), viewer.blankSpace(), int(100 * ppm), int(60 * ppm));
    // Turns millimetres on the page into a point in the viewport, allowing for the page's centred
    // position and the scroll offset.
    auto at = [&](double x, double y) { return QPoint(page.left() + int(x * ppm), page.top() - viewer.verticalScrollBar()->value() + int(y * ppm)); };
    // The drag starts in the left margin beside the first row and ends inside the second, above
    // the third at 17 mm and left of the amounts at 45 mm, so it takes two names and nothing else.
    QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, at(1, 6)); // rows at 5, 11 and 17 mm
    // A move event has no button of its own; the left one is given as held down, which is what
    // makes this a drag.
    QMouseEvent move(QEvent::MouseMove, at(20, 13), viewer.viewport()->mapToGlobal(at(20, 13)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewer.viewport(), &move);
    QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, at(20, 13));
    EXPECT_EQ(viewer.selectedText(), QStringLiteral("Ana\nBia"));
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, at(90, 50));
    EXPECT_TRUE(viewer.selectedText().isEmpty());
}

TEST(ReportViewer, OutlineGrowsWithTheLayoutAndFollowsThePageShown)
{
    GroupedReport r;
    // Whole-number division puts ten advances under each of four suppliers: k = 0 to 9 gives
    // supplier 1 and k = 39 gives supplier 4.
    for (int k = 0; k < 40; ++k)
        r.addAdvance(1 + k / 10, QStringLiteral("Fornecedor %1").arg(1 + k / 10), 100 + k, 10, 0);
    ReportViewer viewer;
    ReportOutlineView outline;
    outline.setViewer(&viewer);
    viewer.setReport(r.report.get());
    viewer.setBackgroundGeneration(true);
    viewer.setSliceMs(1);
    viewer.generate();
    ASSERT_TRUE(waitFor([&] { return outline.topLevelItemCount() >= 1; }));
    // The pointer is taken while the layout may still be going on and compared once it has ended,
    // to show that the same item is still in the tree.
    QTreeWidgetItem* firstPage = outline.topLevelItem(0);
    ASSERT_TRUE(waitFor([&] { return viewer.pageCountKnown(); }));
    ASSERT_GE(viewer.pageCount(), 3);
    EXPECT_EQ(outline.topLevelItemCount(), viewer.pageCount());
    EXPECT_EQ(outline.topLevelItem(0), firstPage) << "nodes are added, not rebuilt";
    EXPECT_EQ(outline.currentItem(), firstPage);
    EXPECT_TRUE(firstPage->isExpanded());

    viewer.gotoPage(3);
    QTreeWidgetItem* third = outline.pageItem(3);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->text(0), QStringLiteral("Página 3"));
    EXPECT_EQ(outline.currentItem(), third);
    EXPECT_TRUE(third->isExpanded());
    EXPECT_FALSE(firstPage->isExpanded()) << "only the page shown stays open";
    // A group node of page 3 takes the viewer there and the outline stays on it.
    viewer.firstPage();
    ASSERT_GT(third->childCount(), 0);
    // The click is on a child, yet the current item afterwards is the page's own node.
    emit outline.itemClicked(third->child(0), 0);
    EXPECT_EQ(viewer.absolutePageNo(), 3);
    EXPECT_EQ(outline.currentItem(), third);
}

TEST(ReportViewer, ThumbnailsAppearAsPagesAreLaidOutAndAreDrawnWhenShown)
{
    SlowRows rows;
    auto report = tenPages(rows, true);
    ReportViewer viewer;
    ReportThumbnailView strip;
    strip.setViewer(&viewer);
    viewer.setReport(report.get());
    viewer.setBackgroundGeneration(true);
    viewer.setSliceMs(1);
    ReportThumbnailModel* model = strip.thumbnails();
    std::vector<int> rowCounts;
    // Connected before generate(), so that the first rows are counted too.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { rowCounts.push_back(model->rowCount()); });
    viewer.generate();
    ASSERT_TRUE(waitFor([&] { return viewer.pageCountKnown(); }));
    EXPECT_EQ(model->rowCount(), 10);
    EXPECT_GT(rowCounts.size(), 2u) << "rows come as pages are laid out";
    EXPECT_EQ(model->picturesDrawn(), 0) << "nothing is drawn before the strip is shown";

    // A thumbnail is the page in small: white paper with dark text on it.
    const QPixmap picture = model->data(model->index(0), Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), model->thumbnailWidth());
    // The tolerance allows for the height being rounded to whole pixels.
    EXPECT_NEAR(double(picture.height()) / picture.width(), 60.0 / 100.0, 0.02);
    const QImage image = picture.toImage();
    int dark = 0;
    // The outermost pixels are skipped, so that a dark edge around the sheet is not taken for
    // text.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    EXPECT_GT(dark, 5);
    EXPECT_EQ(model->data(model->index(3), Qt::DisplayRole).toString(), QStringLiteral("4"));

    // Shown, the strip draws only what comes into view; a click shows the page, and it follows the viewer.
    strip.resize(160, 300);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QApplication::processEvents();
    // More than the one picture asked for directly above, but fewer than the ten pages, as the
    // strip is too short to show them all.
    EXPECT_GT(model->picturesDrawn(), 1);
    EXPECT_LT(model->picturesDrawn(), 10);
    // Rows count from 0 and pages from 1, so row 6 is page 7.
    emit strip.clicked(model->index(6));
    EXPECT_EQ(viewer.absolutePageNo(), 7);
    EXPECT_EQ(strip.currentIndex().row(), 6);
    viewer.gotoPage(2);
    EXPECT_EQ(strip.currentIndex().row(), 1);
}

TEST(ReportViewer, ThumbnailsOfAReportWithoutPageCacheAreDrawnAsItsPagesAreLaidOut)
{
    MemoryPipeline rows;
    auto report = tenPages(rows, false);
    ReportViewer viewer;
    ReportThumbnailView strip;
    strip.setViewer(&viewer);
    viewer.setReport(report.get());
    viewer.generate();
    viewer.lastPage();
    ASSERT_EQ(viewer.pageCount(), 10);
    // The precondition of the test: the picture of page 2 cannot come from a page the viewer still
    // holds.
    ASSERT_EQ(viewer.laidOutPage(2), nullptr) << "the viewer no longer holds page 2";
    ReportThumbnailModel* model = strip.thumbnails();
    for (const int row : {1, 4}) {
        const QImage image = model->data(model->index(row), Qt::DecorationRole).value<QPixmap>().toImage();
        int dark = 0;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        EXPECT_GT(dark, 5) << "page " << row + 1 << " is a blank sheet";
    }
}

TEST(PrinterDevice, ALongPrintShowsItsProgressPastASecondAndItsCancelDropsTheJob)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    const PrintToPdf printTo(path);
    SlowRows rows;
    auto report = tenPages(rows, true);
    std::vector<QVariantList> data;
    for (int i = 1; i <= 1000; ++i)
        data.push_back({QStringLiteral("Linha %1").arg(i)});
    // The report keeps using this pipeline, so replacing its rows here, before the run starts, is
    // enough to lengthen the report.
    rows.setRows(std::move(data)); // a hundred pages, two seconds of rows
    report->setShowPrintDialog(false);

    QWidget window;
    window.show();
    QString label;
    bool cursorBusy = false;
    // print() does not return until the job ends or is cancelled, so the dialog is watched by a
    // timer that fires while print() processes events.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Once seen, the busy cursor stays noted, because it has been taken away again by the time
        // the checks run.
        cursorBusy = cursorBusy || (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
                // The text is read before the cancel, while the dialog is still showing, and the
                // watch then stops so that the job is cancelled once.
                label = progress->labelText();
                progress->cancel();
                watch.stop();
            }
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    int printed = 0;
    const bool done = PrinterDevice::print(*report, &window, [&](int) { ++printed; });
    EXPECT_FALSE(done);
    EXPECT_TRUE(cursorBusy);
    EXPECT_TRUE(label.startsWith(QStringLiteral("Imprimindo página "))) << label.toStdString();
    // The dialog waits a second before it shows; Qt's coarse timers may fire up to 5% early.
    EXPECT_GE(clock.elapsed(), 950) << "the dialog waits a second before it shows";
    // At about 20 ms a page, some fifty pages are done when the dialog appears after a second. The
    // wide limits allow for slow machines while still proving that printing had begun and did not
    // reach page 100.
    EXPECT_GT(printed, 10);
    EXPECT_LT(printed, 100);
    // The cancelled job must also give the cursor back, or the application would go on looking
    // busy.
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}
