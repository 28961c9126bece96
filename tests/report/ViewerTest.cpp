// The viewer widget: lazy pages and the page cache, navigation limits, status
// texts, printing from the viewer, search, the outline panel, zoom settings.
#include "ReportFixture.h"

#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportOutlineView.h"
#include "platform/report/ReportViewer.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velka::report;
using namespace velka::report::test;

namespace {

// Ten pages of ten rows; `cache` sets the report's page cache.
std::unique_ptr<Report> tenPages(MemoryPipeline& rows, bool cache)
{
    auto report = Report::parse(QStringLiteral("report v {\n page width=100 height=60 margin=5\n data rows\n cache-pages %1\n"
                                               " detail height=5 { text n 0 0 40 5 field=N }\n}")
                                    .arg(cache ? QStringLiteral("yes") : QStringLiteral("no")));
    rows.setFields({QStringLiteral("N")});
    std::vector<QVariantList> data;
    for (int i = 1; i <= 100; ++i)
        data.push_back({QStringLiteral("Linha %1").arg(i)});
    rows.setRows(std::move(data));
    report->setDataPipeline(QStringLiteral("rows"), &rows);
    return report;
}

QString firstText(const ReportViewer& viewer)
{
    return viewer.currentPage() ? viewer.currentPage()->texts().value(0) : QString();
}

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
        QSignalSpy pageChanged(&viewer, &ReportViewer::pageChanged);
        viewer.generate();
        EXPECT_EQ(viewer.absolutePageNo(), 1);
        EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1"));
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
        EXPECT_EQ(rows.firstCalls(), 1);

        // Back to the start: the cache has it; without cache the report is laid out again.
        viewer.firstPage();
        EXPECT_EQ(firstText(viewer), QStringLiteral("Linha 1"));
        EXPECT_EQ(rows.firstCalls(), cache ? 1 : 2);
        viewer.priorPage();
        EXPECT_EQ(viewer.absolutePageNo(), 1);
        EXPECT_EQ(pageChanged.count(), 7);
    }
}

TEST(ReportViewer, PrintsAFreshRunAndCarriesOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("viewer.pdf"));
    PrinterDevice::setPrinterFactory([path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    });
    struct Restore {
        ~Restore() { PrinterDevice::setPrinterFactory({}); }
    } restore;
    MemoryPipeline rows;
    auto report = tenPages(rows, true);
    report->setShowPrintDialog(false);
    ReportViewer viewer;
    viewer.setReport(report.get());
    viewer.generate();
    viewer.gotoPage(2);
    QStringList statuses;
    QObject::connect(&viewer, &ReportViewer::statusChanged, [&] { statuses << viewer.statusText(); });
    viewer.print();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Imprimindo página 10")));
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
    EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7")));
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 7"));
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7")));
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 70"));
    EXPECT_EQ(viewer.absolutePageNo(), 7);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(viewer.findNext(QStringLiteral("linha 7")));
    EXPECT_EQ(viewer.currentHit()->text, QStringLiteral("Linha 79"));
    EXPECT_FALSE(viewer.findNext(QStringLiteral("linha 7")));
    EXPECT_FALSE(viewer.currentHit());
    EXPECT_EQ(viewer.findAll(QStringLiteral("Linha 1")).size(), 12u); // 1, 10..19, 100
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
    ASSERT_EQ(outline.topLevelItemCount(), 2);
    QTreeWidgetItem* page1 = outline.topLevelItem(0);
    EXPECT_EQ(page1->text(0), QStringLiteral("Página 1"));
    ASSERT_EQ(page1->childCount(), 1);
    EXPECT_EQ(page1->child(0)->text(0), QStringLiteral("Fornecedor A"));
    ASSERT_EQ(page1->child(0)->childCount(), 2);
    EXPECT_EQ(page1->child(0)->child(1)->text(0), QStringLiteral("102"));
    QTreeWidgetItem* supplierB = outline.topLevelItem(1)->child(0);
    EXPECT_EQ(supplierB->text(0), QStringLiteral("Fornecedor B"));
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
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), (viewer.viewport()->width() - 2.0 * blank) / 100.0);
    viewer.setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), std::min((viewer.viewport()->width() - 2.0 * blank) / 100.0,
                                                    (viewer.viewport()->height() - 2.0 * blank) / 60.0));
    viewer.setZoomPercentage(150);
    EXPECT_DOUBLE_EQ(viewer.pixelsPerMm(), viewer.logicalDpiX() / 25.4 * 1.5);
    EXPECT_EQ(viewer.zoomPercentage(), 150);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(),
              std::max(0, static_cast<int>(std::lround(60 * viewer.pixelsPerMm())) + 2 * blank - viewer.viewport()->height()));
}
