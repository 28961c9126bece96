// Every statement of the report window's runs, made to fail in turn: the analytic
// and the synthetic report, previewed and printed. Whichever statement fails, the
// error reaches the error window with the database's message, and the window is
// left as it was: no wait cursor, the click guard released, no preview or other
// window left open, and the next run works.
#include "tests/reports/ReportTesting.h"

#include "errors/ModalRun.h"
#include "errors/U_Erro.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "platform/db/FaultInjection.h"
#include "platform/report/PrinterDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "plugin/SharedObjects.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QPrinter>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>

#include <iostream>

using namespace reportstest;
using velka::db::FaultInjection;

namespace {

using velka::reports::TF_RelAcompanhamentoAdiantFornec;

class FaultWalk : public ReportWindowTest {
protected:
    void SetUp() override
    {
        ReportWindowTest::SetUp();
        velka::report::PrinterDevice::setPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(m_dir.filePath(QStringLiteral("printed.pdf")));
            return printer;
        });
    }

    void TearDown() override
    {
        velka::report::PrinterDevice::setPrinterFactory({});
        ReportWindowTest::TearDown();
    }

    // A report window of its own for one run, so that what a window reads once
    // (its company list, its logo) is part of every run.
    static TF_RelAcompanhamentoAdiantFornec* freshWindow(bool synthetic)
    {
        auto* w = velka::forms::createForm<TF_RelAcompanhamentoAdiantFornec>();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        w->cxDateEdit1->setDate(QDate(2024, 3, 1));
        w->cxDateEdit2->setDate(QDate(2024, 3, 31));
        w->cxDateEdit3->setDate(QDate(2024, 4, 30));
        w->cxCheckBox2->setChecked(true);
        (synthetic ? w->cxRadioButton2 : w->cxRadioButton1)->setChecked(true);
        w->ppReport1->setShowPrintDialog(false);
        w->ppReport2->setShowPrintDialog(false);
        return w;
    }

    // One click as the user makes it. The error window's modal run is answered at once
    // (its technical message kept); a preview is closed once it shows its pages or
    // once the error window was shown over it, as the user would.
    void click(TF_RelAcompanhamentoAdiantFornec& w, bool print)
    {
        const velka::errors::ScopedModalRunner errorWindow([this](QDialog& shown) {
            if (auto* error = qobject_cast<velka::errors::TF_Erro*>(&shown))
                shownErrors << error->sMensagemTecnica;
            else
                shownErrors << QStringLiteral("unexpected modal window ") + shown.objectName();
            return int(QDialog::Accepted);
        });
        const WhenReady closePreview(
            [this] {
                // The pages are laid out in the background: the run has come through
                // once its layout is done.
                auto* preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget());
                return preview
                    && ((preview->executed() && preview->ppViewer1->pageCountKnown()) || !shownErrors.isEmpty());
            },
            [this] {
                auto* preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget());
                completed = preview->executed();
                preview->close();
            });
        const QString printed = m_dir.filePath(QStringLiteral("printed.pdf"));
        QFile::remove(printed);
        completed = false;
        (print ? w.B_Imprime : w.B_Visualiza)->click();
        if (print)
            completed = QFileInfo(printed).size() > 0;
    }

    static QSet<QWidget*> visibleWindows()
    {
        QSet<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible())
                shown.insert(w);
        }
        return shown;
    }

    // Runs the path once per statement it starts, the Nth statement failing in the Nth
    // run, until a run starts fewer statements than the one chosen to fail.
    void walk(bool synthetic, bool print)
    {
        // The library's own error handling: the error window.
        velka::errors::installTranslate(*velka::F_Erro);
        quint64 n = 1;
        quint64 failedRuns = 0;
        for (;; ++n) {
            SCOPED_TRACE("statement " + std::to_string(n));
            TF_RelAcompanhamentoAdiantFornec* w = freshWindow(synthetic);
            const QSet<QWidget*> windowsBefore = visibleWindows();
            shownErrors.clear();
            bool triggered = false;
            {
                const FaultInjection fault(n);
                click(*w, print);
                triggered = fault.triggered();
            }
            if (triggered && !shownErrors.isEmpty()) {
                EXPECT_EQ(shownErrors, QStringList{FaultInjection::message()});
                ++failedRuns;
            } else {
                // The run came through: no fault, or one in a read whose failure the
                // window leaves aside by design (the company logo).
                EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('\n').toStdString();
                EXPECT_TRUE(completed);
            }
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_FALSE(w->botaoClicado());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(visibleWindows(), windowsBefore);
            velka::Application::instance().free(w);
            if (!triggered || HasFailure())
                break;
        }
        // Every statement of the run failed once; the run that came through ran them all.
        EXPECT_GE(failedRuns, 2u);
        EXPECT_GE(failedRuns + 1, n - 1) << "at most the logo's read is left aside";
        std::cout << "statements walked: " << n - 1 << ", ended in the error window: " << failedRuns << '\n';
    }

    QStringList shownErrors;
    bool completed = false; // the last run showed its pages or printed
    QTemporaryDir m_dir;
};

TEST_F(FaultWalk, AnalyticPreview)
{
    walk(false, false);
}

TEST_F(FaultWalk, SyntheticPreview)
{
    walk(true, false);
}

TEST_F(FaultWalk, AnalyticPrint)
{
    walk(false, true);
}

TEST_F(FaultWalk, SyntheticPrint)
{
    walk(true, true);
}

} // namespace
