// The printable report base window: command bar, the click guard, Preview,
// Enter as Tab, no Esc, the printer dialog and the captions' language.
#include "PreviewSupport.h"

#include "controls/NumEdit.h"
#include "forms/C_Print_Form5.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "platform/report/ReportViewer.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velka;
using namespace velka::forms;

namespace {

// A report window as the system's report windows derive from the base.
class ReportWindow : public TF_Print_Form5 {
public:
    // With the flag set, B_Imprime is bound to the preview handler too, so the sender list shows
    // which of the two buttons was clicked.
    explicit ReportWindow(bool printRunsPreviewHandler = false)
    {
        setWindowTitle(QStringLiteral("Meu relatório"));
        // code goes in before name; the Enter test expects the focus to move in that order.
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(code);
        layout->addWidget(name);
        if (printRunsPreviewHandler)
            bindClick(B_Imprime, [this](QObject* sender) { B_VisualizaClick(sender); });
    }

    // The base handler runs first, then the click is recorded, and the hook comes last. A hook
    // that throws therefore still leaves its click in senders and events.
    void B_VisualizaClick(QObject* sender) override
    {
        TF_Print_Form5::B_VisualizaClick(sender);
        senders << sender;
        events << QStringLiteral("visualiza");
        if (onVisualiza)
            onVisualiza(sender);
    }

    // Both controls are created without a parent and exist before the constructor body runs;
    // adding them to the layout hands them to the client area, which then owns them.
    controls::TNumEdit* code = new controls::TNumEdit;
    QLineEdit* name = new QLineEdit;
    // Empty unless a test sets it, hence the check before the call: calling an empty std::function
    // throws.
    std::function<void(QObject*)> onVisualiza;
    QList<QObject*> senders;
    QStringList events;
};

struct ShownWindow {
    explicit ShownWindow(bool printRunsPreviewHandler = false)
        : window(createForm<ReportWindow>(printRunsPreviewHandler)), guard(window)
    {
        // Widgets get the keyboard focus only in the active window, so the focus tests depend on
        // this wait. A failed wait is reported but does not stop the test, as a constructor cannot
        // use ASSERT.
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Frees through the QPointer, which turns null if the window has already been deleted, so no
    // dangling pointer is passed on.
    ~ShownWindow() { Application::instance().free(guard); }
    // Must stay declared before guard: members are initialised in declaration order and guard is
    // built from window.
    ReportWindow* window;
    QPointer<ReportWindow> guard;
};

// Translates one caption of the base window, as a compiled translation would.
class CaptionTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "TF_Print_Form5") == 0 && qstrcmp(source, "&Visualiza") == 0)
            return QStringLiteral("&Preview");
        // A null string tells Qt that this translator has no entry, so the caption falls back to
        // its source text.
        return {};
    }
    // A translator with no file loaded counts as empty, and installTranslator() sends no
    // LanguageChange for an empty one.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(PrintForm, CommandBar)
{
    ShownWindow shown;
    ReportWindow& w = *shown.window;
    EXPECT_EQ(w.B_Visualiza->text(), QStringLiteral("&Visualiza"));
    EXPECT_EQ(w.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
    EXPECT_EQ(w.B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(w.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_TRUE(w.B_Exportar->isHidden());
    EXPECT_TRUE(w.B_Envia->isHidden());
    EXPECT_FALSE(w.B_Visualiza->isHidden());
    EXPECT_EQ(w.B_Visualiza->size(), QSize(65, 26));
    EXPECT_EQ(w.Panel_ToolBar->height(), 37);
}

TEST(PrintForm, ClickGuardRefusesReentryAndResetsOnEveryPath)
{
    test::ErrorSink errors;
    ShownWindow shown;
    ReportWindow& w = *shown.window;
    bool flagInside = false;
    w.onVisualiza = [&](QObject*) {
        // Read while the outer click is still running, so it shows the flag as the handler sees
        // it.
        flagInside = w.botaoClicado();
        // A second click while the first runs (a handler that lets events through).
        w.B_Visualiza->click();
        w.B_Imprime->click();
    };
    w.B_Visualiza->click();
    // The single entry is the outer click; the two nested ones must add nothing.
    EXPECT_EQ(w.events, QStringList{QStringLiteral("visualiza")});
    EXPECT_TRUE(flagInside);
    EXPECT_FALSE(w.botaoClicado());
    EXPECT_TRUE(errors.messages.isEmpty()); // refused silently

    // A failing handler: the error reaches the handler, the flag is reset, the next click runs.
    w.onVisualiza = [](QObject*) { throw Exception(QStringLiteral("falha no relatório")); };
    // This click is recorded before its hook throws, so it counts in the total below.
    w.B_Visualiza->click();
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("falha no relatório")});
    EXPECT_FALSE(w.botaoClicado());
    w.onVisualiza = nullptr;
    w.B_Visualiza->click();
    // Three entries: the first outer click, the failing one and the one after the hook was
    // removed.
    EXPECT_EQ(w.events.size(), 3);
}

TEST(PrintForm, PrintButtonBoundToThePreviewHandlerPassesItsOwnSender)
{
    ShownWindow shown(true);
    ReportWindow& w = *shown.window;
    w.B_Imprime->click();
    w.B_Visualiza->click();
    EXPECT_EQ(w.senders, (QList<QObject*>{w.B_Imprime, w.B_Visualiza}));
}

TEST(PrintForm, FocusLeavesTheEditedControlFirstAndItsFailureDoesNotStopTheReport)
{
    test::ErrorSink errors;
    ShownWindow shown;
    ReportWindow& w = *shown.window;
    connectGuarded(w.code, &controls::TNumEdit::exited, &w, [&w] {
        w.events << QStringLiteral("exit");
        throw Exception(QStringLiteral("Fornecedor não encontrado"));
    });
    w.code->setFocus();
    // Without the focus there is nothing to leave, so the exit handler would not run and the
    // checks below would mean nothing.
    ASSERT_TRUE(w.code->hasFocus());
    // click() does not move the focus by itself, so the exit has to come from the window's own
    // click handling.
    w.B_Visualiza->click();
    EXPECT_EQ(w.events, (QStringList{QStringLiteral("exit"), QStringLiteral("visualiza")}));
    EXPECT_EQ(errors.messages, QStringList{QStringLiteral("Fornecedor não encontrado")});
    EXPECT_FALSE(w.code->hasFocus());
}

TEST(PrintForm, EnterMovesToTheNextControlAndEscDoesNothing)
{
    ShownWindow shown;
    ReportWindow& w = *shown.window;
    w.code->setFocus();
    QTest::keyClick(w.code, Qt::Key_Return);
    EXPECT_TRUE(w.name->hasFocus());
    QTest::keyClick(w.name, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
}

TEST(PrintForm, PreviewShowsTheReportAndReleasesTheWindow)
{
    test::ErrorSink errors;
    ShownWindow shown;
    report::MemoryPipeline data;
    auto report = test::tallReport(data, 60);
    QPointer<TF_Preview> seen;
    // Looks for a preview that is visible, executed and already has a current page, so the checks
    // do not run on a viewer that is still empty.
    auto findPreview = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TF_Preview*>(top); p && p->isVisible() && p->executed() && p->ppViewer1->currentPage())
                return p;
        // The cast gives both returns the same type; a bare nullptr would break the lambda's
        // return type deduction.
        return static_cast<TF_Preview*>(nullptr);
    };
    // Registered before Preview() is called, because that call blocks until the modal window is
    // closed, which the action does at its end.
    test::whenReady([&] { return findPreview() != nullptr; },
                    [&] {
                        seen = findPreview();
                        EXPECT_EQ(seen->objectName(), QStringLiteral("F_Preview"));
                        EXPECT_EQ(seen->ppViewer1->absolutePageNo(), 1);
                        EXPECT_TRUE(Application::instance().owns(seen));
                        seen->close();
                    });
    shown.window->Preview(shown.window->B_Visualiza, report.get());
    // Shows that the action ran, and that the window outlives the return from Preview(): its
    // deletion is only pending here.
    ASSERT_TRUE(seen);
    // Deferred deletions wait for an event loop, and none is running at this point, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen); // released once the modal run ended
    EXPECT_TRUE(errors.messages.isEmpty());

    // A report that fails while generating: the error is reported, the window still goes.
    auto broken = report::Report::parse(QStringLiteral("report b {\n data rows\n detail height=5 { text t 0 0 9 5 field=MISSING }\n}"));
    broken->setDataPipeline(QStringLiteral("rows"), &data);
    QPointer<TF_Preview> failed;
    // Waits for the error as well as the modal window, so the window is not closed before the
    // failure has been reported.
    test::whenReady([&] { return QApplication::activeModalWidget() != nullptr && !errors.messages.isEmpty(); },
                    [&] {
                        failed = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
                        if (failed)
                            failed->close();
                    });
    shown.window->Preview(shown.window->B_Visualiza, broken.get());
    // Stops here on any other count, since the next line reads the first message.
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].contains(QStringLiteral("MISSING")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(failed);
}

TEST(PrintForm, ConfigureRunsThePrinterDialogWithPageRanges)
{
    ShownWindow shown;
    bool shownDialog = false;
    // Set up ahead of the click for the same reason as in the preview test: the dialog is modal
    // and reject() is what lets the call return.
    test::whenReady([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()) != nullptr; },
                    [&] {
                        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                        shownDialog = true;
                        EXPECT_TRUE(dialog->testOption(QAbstractPrintDialog::PrintPageRange));
                        dialog->reject();
                    });
    shown.window->B_ConfiguraClick(shown.window);
    // Without this check the test would pass if no dialog came up, as the expectations above would
    // simply not run.
    EXPECT_TRUE(shownDialog);
}

TEST(PrintForm, CaptionsFollowTheLanguage)
{
    ShownWindow shown;
    ReportWindow& w = *shown.window;
    CaptionTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Qt posts LanguageChange to the top-level windows, so it has to be delivered before the
    // captions are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(w.B_Visualiza->text(), QStringLiteral("&Preview"));
    // The translator has no entry for this caption, so it keeps its source text.
    EXPECT_EQ(w.B_Imprime->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Meu relatório")); // the derived window's caption stays
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(w.B_Visualiza->text(), QStringLiteral("&Visualiza"));
}
