// The preview window on a generated report (offscreen): first page without user
// action, the page box keys, the zoom list, the menu shortcuts.
#include "PreviewSupport.h"

#include "controls/NumEdit.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/ReportOutlineView.h"
#include "platform/report/ReportThumbnailView.h"
#include "platform/report/ReportViewer.h"

#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velka;
using namespace velka::forms;
using velka::report::ReportViewer;

namespace {

// Shows a preview of a 5-page report and runs `checks` once page 1 is on screen.
void withPreview(const std::function<void(TF_Preview&)>& checks, int rows = 130)
{
    report::MemoryPipeline data;
    auto report = test::tallReport(data, rows);
    TF_Preview* preview = createForm<TF_Preview>();
    QPointer<TF_Preview> guard(preview);
    test::whenReady([preview] { return preview->isVisible() && preview->executed() && preview->ppViewer1->currentPage(); },
                    [preview, &checks] {
                        preview->activateWindow();
                        EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
                        checks(*preview);
                        preview->close();
                    });
    preview->Execute(report.get());
    Application::instance().free(guard);
}

QScrollBar* vbar(TF_Preview& p)
{
    return p.ppViewer1->verticalScrollBar();
}

} // namespace

TEST(Preview, ShowsThePageFirstWithoutUserAction)
{
    withPreview([](TF_Preview& p) {
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        ASSERT_TRUE(p.ppViewer1->currentPage());
        EXPECT_TRUE(p.ppViewer1->currentPage()->texts().contains(QStringLiteral("Linha 1")));
        EXPECT_EQ(p.NumEdit1->value(), 1);
        EXPECT_EQ(p.L_Status->text(), p.ppViewer1->statusText());
        EXPECT_TRUE(p.L_Status->text().startsWith(QStringLiteral("Página 1")));
        EXPECT_EQ(p.AdrockComboBox1->currentIndex(), 0);
        EXPECT_EQ(p.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
        EXPECT_TRUE(p.isMaximized());
        // The rest is laid out in the background: the count ends at the report's five pages.
        for (int i = 0; i < 200 && !p.ppViewer1->pageCountKnown(); ++i)
            QTest::qWait(5);
        EXPECT_EQ(p.ppViewer1->pageCount(), 5);
        EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página 1 de 5"));
    });
}

TEST(Preview, PageBoxKeys)
{
    withPreview([](TF_Preview& p) {
        // Typing 3 and Enter shows page 3, and the box shows 3.
        p.NumEdit1->setFocus();
        p.NumEdit1->selectAll();
        QTest::keyClicks(p.NumEdit1, QStringLiteral("3"));
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(p.NumEdit1->value(), 3);

        // Home and End alone scroll within the page; Page Down at the bottom shows the next page from its top.
        ASSERT_GT(vbar(p)->maximum(), 0) << "the page must be taller than the viewer";
        QTest::keyClick(p.NumEdit1, Qt::Key_End);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(vbar(p)->value(), vbar(p)->maximum());
        QTest::keyClick(p.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 4);
        EXPECT_EQ(vbar(p)->value(), 0);
        EXPECT_EQ(p.NumEdit1->value(), 4);
        // Page Up at the top shows the prior page scrolled to its bottom.
        QTest::keyClick(p.NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(vbar(p)->value(), vbar(p)->maximum());
        // Away from the edges Page Up moves ten line steps.
        QTest::keyClick(p.NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(vbar(p)->value(), std::max(0, vbar(p)->maximum() - 10 * vbar(p)->singleStep()));
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        // Up and Down move one line step.
        const int before = vbar(p)->value();
        QTest::keyClick(p.NumEdit1, Qt::Key_Down);
        EXPECT_EQ(vbar(p)->value(), std::min(vbar(p)->maximum(), before + vbar(p)->singleStep()));
        QTest::keyClick(p.NumEdit1, Qt::Key_Up);
        EXPECT_EQ(vbar(p)->value(), before);

        // Ctrl+End shows the last page; Ctrl+Home the first.
        QTest::keyClick(p.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 5);
        EXPECT_TRUE(p.ppViewer1->pageCountKnown());
        // On the last page, Page Down at the bottom shows its top.
        QTest::keyClick(p.NumEdit1, Qt::Key_End);
        QTest::keyClick(p.NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(vbar(p)->value(), 0);
        QTest::keyClick(p.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        // On the first page, Page Up at the top scrolls to the bottom of that same page.
        QTest::keyClick(p.NumEdit1, Qt::Key_PageUp);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(vbar(p)->value(), vbar(p)->maximum());
        // Ctrl+Shift+Home is not "exactly Ctrl": it scrolls to the top of the page.
        QTest::keyClick(p.NumEdit1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(p.NumEdit1, Qt::Key_End);
        QTest::keyClick(p.NumEdit1, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 5);
        EXPECT_EQ(vbar(p)->value(), 0);
    });
}

TEST(Preview, PageNumbersOutsideTheReportAndTooLargeForAnInteger)
{
    test::ErrorSink errors;
    withPreview([&errors](TF_Preview& p) {
        p.NumEdit1->setText(QStringLiteral("99"));
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 5); // the viewer stops at the last page
        EXPECT_EQ(p.NumEdit1->value(), 5);
        p.NumEdit1->setText(QStringLiteral("0"));
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        EXPECT_TRUE(errors.messages.isEmpty());
        p.NumEdit1->setText(QStringLiteral("99999999999"));
        QTest::keyClick(p.NumEdit1, Qt::Key_Return);
        ASSERT_EQ(errors.messages.size(), 1);
        EXPECT_TRUE(errors.messages[0].contains(QStringLiteral("99999999999"))) << errors.messages[0].toStdString();
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
    });
}

TEST(Preview, ZoomListAppliesTheChoiceAndReturnsToThePageBox)
{
    withPreview([](TF_Preview& p) {
        auto choose = [&p](const QString& item) {
            const int index = p.AdrockComboBox1->findText(item);
            ASSERT_GE(index, 0) << item.toStdString();
            p.Zoom1->trigger();
            EXPECT_TRUE(p.AdrockComboBox1->hasFocus());
            p.AdrockComboBox1->setCurrentIndex(index);
            emit p.AdrockComboBox1->activated(index); // the user's choice
            EXPECT_TRUE(p.NumEdit1->hasFocus());
        };
        choose(QStringLiteral("50%"));
        EXPECT_EQ(p.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::Percentage);
        EXPECT_EQ(p.ppViewer1->zoomPercentage(), 50);
        choose(QStringLiteral("Tamanho Normal"));
        const double normal = p.ppViewer1->pixelsPerMm();
        EXPECT_EQ(p.ppViewer1->zoomPercentage(), 100);
        choose(QStringLiteral("150%"));
        choose(QStringLiteral("100%"));
        EXPECT_DOUBLE_EQ(p.ppViewer1->pixelsPerMm(), normal);
        choose(QStringLiteral("Página Inteira"));
        EXPECT_EQ(p.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::WholePage);
        EXPECT_EQ(vbar(p)->maximum(), 0); // the whole page fits
        choose(QStringLiteral("Largura da Página"));
        EXPECT_EQ(p.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
        EXPECT_GT(vbar(p)->maximum(), 0);
    });
}

TEST(Preview, MenuShortcutsActAnywhereInTheWindow)
{
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    report::PrinterDevice::setPrinterFactory([printed] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
        return printer;
    });
    struct Restore {
        ~Restore() { report::PrinterDevice::setPrinterFactory({}); }
    } restore;

    bool closedByEsc = false;
    report::MemoryPipeline data;
    auto report = test::tallReport(data, 40);
    report->setShowPrintDialog(false);
    TF_Preview* preview = createForm<TF_Preview>();
    QPointer<TF_Preview> guard(preview);
    test::whenReady([preview] { return preview->isVisible() && preview->executed(); },
                    [&] {
                        preview->activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
                        QTest::keyClick(preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
                        EXPECT_TRUE(preview->AdrockComboBox1->hasFocus());
                        QTest::keyClick(preview->AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
                        EXPECT_TRUE(preview->NumEdit1->hasFocus());
                        QTest::keyClick(preview->NumEdit1, Qt::Key_P, Qt::ControlModifier);
                        EXPECT_TRUE(QFile::exists(printed));
                        EXPECT_TRUE(preview->L_Status->text().startsWith(QStringLiteral("Página")));
                        preview->E_Localizar->setFocus();
                        QTest::keyClick(preview->E_Localizar, Qt::Key_Escape);
                        closedByEsc = !preview->isVisible();
                        if (preview->isVisible())
                            preview->close();
                    });
    preview->Execute(report.get());
    EXPECT_TRUE(closedByEsc);
    Application::instance().free(guard);
}

TEST(Preview, EscClosesAnOpenListOrMenuAndNothingElse)
{
    bool stayedOpen = false;
    withPreview([&](TF_Preview& p) {
        // The zoom list open: Esc closes the list; the preview stays.
        p.AdrockComboBox1->setFocus();
        p.AdrockComboBox1->showPopup();
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(p.isVisible());
        // The page's menu, which has "Copiar": the same.
        EXPECT_TRUE(p.PopupMenu1->actions().contains(p.Copiar1));
        p.PopupMenu1->popup(p.mapToGlobal(QPoint(50, 50)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p.PopupMenu1));
        QTest::keyClick(p.PopupMenu1, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(p.PopupMenu1->isVisible());
        stayedOpen = p.isVisible(); // Esc with nothing open: MenuShortcutsActAnywhereInTheWindow
    });
    EXPECT_TRUE(stayedOpen);
}

TEST(Preview, SearchAndOutlineGoToTheirPage)
{
    withPreview([](TF_Preview& p) {
        p.E_Localizar->setText(QStringLiteral("Linha 100"));
        QTest::keyClick(p.E_Localizar, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 4); // 27 rows per page
        ASSERT_TRUE(p.ppViewer1->currentHit());
        EXPECT_EQ(p.ppViewer1->currentHit()->text, QStringLiteral("Linha 100"));
        EXPECT_EQ(p.NumEdit1->value(), 4);
        // The outline lists a node per page laid out so far.
        EXPECT_GE(p.outlineView->topLevelItemCount(), 4);
        EXPECT_EQ(p.outlineView->topLevelItem(1)->text(0), QStringLiteral("Página 2"));
    });
}

namespace {

// Rows read slowly, as from a large database: 2 ms a row, about 50 ms a page.
class SlowRows : public report::MemoryPipeline {
public:
    void next() override
    {
        QThread::usleep(2000);
        report::MemoryPipeline::next();
    }
};

bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

} // namespace

TEST(Preview, CancellingMidLayoutStopsItAndLeavesTheWindowUsable)
{
    SlowRows data;
    auto report = test::tallReport(data, 26 * 40); // forty pages, two seconds of rows
    TF_Preview* preview = createForm<TF_Preview>();
    QPointer<TF_Preview> guard(preview);
    bool checked = false;
    test::whenReady([preview] { return preview->isVisible() && preview->ppViewer1->currentPage(); }, [&] {
        struct CloseAnyway {
            TF_Preview* window;
            ~CloseAnyway() { window->close(); }
        } closeAnyway{preview};
        ReportViewer* viewer = preview->ppViewer1;
        // Page 1 is shown while the rest is laid out; the count grows in the status bar.
        EXPECT_TRUE(viewer->isGenerating());
        EXPECT_FALSE(preview->layoutProgressBar->isVisible()) << "the status text counts the pages now";
        EXPECT_TRUE(waitFor([&] { return viewer->pageCount() >= 3; }));
        EXPECT_TRUE(preview->L_Status->text().startsWith(QStringLiteral("Página 1 de ")));
        EXPECT_TRUE(preview->L_Status->text().endsWith(QStringLiteral("…")));

        // Ctrl+End waits for the last page: busy cursor, and past a second the progress dialog.
        QTest::keyClick(preview->NumEdit1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(viewer->pendingPage(), ReportViewer::kLastPage);
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QPointer<QProgressDialog> progress = preview->progressDialog();
        ASSERT_TRUE(progress);
        EXPECT_TRUE(waitFor([&] { return progress->isVisible(); }, 3000));
        EXPECT_TRUE(progress->labelText().startsWith(QStringLiteral("Paginando o relatório"))) << progress->labelText().toStdString();

        // Cancel: the layout stops, the pages laid out stay, the window is usable.
        progress->cancel();
        emit progress->canceled();
        EXPECT_FALSE(viewer->isGenerating());
        EXPECT_TRUE(!progress || !progress->isVisible());
        EXPECT_EQ(preview->progressDialog(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(preview)) << "the keys go to the preview again";
        EXPECT_FALSE(QGuiApplication::overrideCursor());
        EXPECT_FALSE(preview->layoutProgressBar->isVisible());
        const int laidOut = viewer->pageCount();
        QTest::qWait(100);
        EXPECT_EQ(viewer->pageCount(), laidOut);
        EXPECT_LT(laidOut, 40);
        EXPECT_TRUE(preview->L_Status->text().contains(QStringLiteral("interrompida")));
        QTest::keyClick(preview->NumEdit1, Qt::Key_PageDown);
        QTest::keyClick(preview->NumEdit1, Qt::Key_End);
        QTest::keyClick(preview->NumEdit1, Qt::Key_PageDown);
        EXPECT_EQ(viewer->absolutePageNo(), 2);
        EXPECT_EQ(preview->NumEdit1->value(), 2);
        checked = true;
        // The offscreen platform leaves no window active once the dialog is gone; a window manager gives the focus back.
        preview->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
        QTest::keyClick(preview->NumEdit1, Qt::Key_Escape);
        EXPECT_FALSE(preview->isVisible()) << "Esc closes the preview after the cancel";
    });
    preview->Execute(report.get());
    EXPECT_TRUE(checked);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    Application::instance().free(guard);
}

TEST(Preview, EscDuringTheLayoutClosesAndStopsIt)
{
    SlowRows data;
    auto report = test::tallReport(data, 26 * 40);
    TF_Preview* preview = createForm<TF_Preview>();
    QPointer<TF_Preview> guard(preview);
    QElapsedTimer sinceEsc;
    test::whenReady([preview] { return preview->isVisible() && preview->ppViewer1->pageCount() >= 2; }, [&] {
        EXPECT_TRUE(preview->ppViewer1->isGenerating());
        sinceEsc.start();
        QTest::keyClick(preview->NumEdit1, Qt::Key_Escape);
    });
    preview->Execute(report.get());
    ASSERT_TRUE(sinceEsc.isValid());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(preview->ppViewer1->isGenerating());
    EXPECT_LT(data.firstCalls(), 2);
    Application::instance().free(guard);
}

TEST(Preview, ThumbnailsAndCopyingThePageText)
{
    withPreview([](TF_Preview& p) {
        // The strip shows one thumbnail per page, beside the outline, and follows the page.
        EXPECT_TRUE(p.thumbnailView->isVisible());
        EXPECT_TRUE(p.outlineView->isVisible());
        ASSERT_TRUE(waitFor([&] { return p.ppViewer1->pageCountKnown(); }));
        EXPECT_EQ(p.thumbnailView->model()->rowCount(), 5);
        p.ppViewer1->gotoPage(4);
        EXPECT_EQ(p.thumbnailView->currentIndex().row(), 3);
        EXPECT_EQ(p.outlineView->currentItem(), p.outlineView->pageItem(4));

        // Ctrl+C in the page box copies the page's text, not the box's number.
        p.NumEdit1->setFocus();
        p.NumEdit1->selectAll();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(p.NumEdit1, Qt::Key_C, Qt::ControlModifier);
        const QString page = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(page.startsWith(QStringLiteral("Listagem\nLinha 79\nLinha 80"))) << page.toStdString();
        EXPECT_TRUE(page.endsWith(QStringLiteral("4"))); // the page number in the footer

        // With a selection it copies the selection.
        p.ppViewer1->setSelectionArea(QRectF(0, 20, 60, 15)); // the first two rows under the heading
        QTest::keyClick(p.NumEdit1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Linha 79\nLinha 80"));

        // Text selected in the search box is the search box's to copy.
        p.E_Localizar->setText(QStringLiteral("procura"));
        p.E_Localizar->setFocus();
        p.E_Localizar->selectAll();
        QTest::keyClick(p.E_Localizar, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("procura"));
    });
}
