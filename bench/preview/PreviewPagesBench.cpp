// bench_preview_pages --db DIR [--company N] [--from DATE] [--to DATE] [--base-date DATE] [--runs N]
//
// The analytic supplier advance report of the demo database DIR (velka-demo-db),
// pending and compensated advances, in the preview window and as a PDF:
//   - first page: from "&Visualiza" until the preview shows page 1;
//   - last page: from "&Visualiza", with "Última página" pressed once page 1 is
//     shown, until the preview shows the report's last page;
//   - PDF: the same report written by velka-report's code;
//   - cancel: Esc pressed while the database computes the main statement, and
//     again while the pages are laid out: time until the layout stopped;
//   - the longest the window waited between two turns of its event loop.
// Each measurement runs in a process of its own (this program started again with
// --measure). Wall-clock and processor time (on a shared machine the steadier
// figure); peak resident memory.
//
// --screenshot FILE (with a display, e.g. under xvfb-run with QT_QPA_PLATFORM=xcb)
// takes a picture of the screen with the preview on page 3 while it lays out.
#include "platform/db/ProgramProcess.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "erp/ClientSession.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "erp/ErpDriver.h"
#include "plugin/SharedObjects.h"
#include "datamodule/U_Datamodule_Library.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"
#include "reports/tools/ReportCommand.h"

#include "bench/support/Stopwatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace {

using velka::bench::cpuMsNow;
using velka::bench::peakMiB;
using velka::bench::Stopwatch;


// Prints the line that runChild reads back in the parent process: six parts separated by single
// spaces, such as "figures pdf 1200.0 1100.0 350.5 0.0". The name must therefore contain no space.
// Peak memory is read at the moment of the call.
void figures(const char* what, double wallMs, double cpuMs, double extra)
{
    std::printf("figures %s %.1f %.1f %.1f %.1f\n", what, wallMs, cpuMs, peakMiB(), extra);
    // Standard output is a pipe in a child process and would be buffered; flushing hands the line
    // over at once.
    std::fflush(stdout);
}

// A company of 0 stands for every company, as the option's help text says.
struct Period {
    double company = 0;
    QDate from, to, base;
};

// Reads the clock of the calling thread, so it has to be called on the thread being watched;
// LoopWatch does so from its timer's handler.
double threadCpuMsNow()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The longest the window's thread worked between two turns of its event loop,
// in processor time (on a loaded machine the wall-clock gaps also hold the
// time the thread waited for a processor).
class LoopWatch {
public:
    // The timer fires from the event loop of the thread that builds the object, so a QApplication
    // must exist first.
    LoopWatch()
    {
        m_timer.setInterval(5);
        // The handler captures this, and the timer is a member, so the connection ends with the
        // object. If successive turns read 100, 101 and 181 ms of processor time, the longest
        // stretch is 80 ms.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = threadCpuMsNow();
            if (m_started) // the first turn ends the set-up, which is not the window's wait
                m_longest = std::max(m_longest, now - m_last);
            m_started = true;
            m_last = now;
        });
        m_timer.start();
    }
    double longest() const { return m_longest; }

private:
    QTimer m_timer;
    // Holds a meaningful time only after m_started has become true.
    double m_last = 0;
    double m_longest = 0;
    bool m_started = false;
};

// Runs the report window's "&Visualiza" and drives the preview with `drive`,
// called every few milliseconds with the preview until it returns true.
int withPreview(const QString& dir, const Period& period, const std::function<bool(velka::forms::TF_Preview&)>& drive)
{
    // The order matters from here on: the driver is registered before the session opens the
    // database, and the shared objects are created before DataModule_Library is used.
    velka::erp::registerErpDriver();
    velka::createSharedObjects(velka::librarySharedObjects());
    velka::ui::ScopedMessageResponder noBoxes;
    int status = 0;
    {
        // The inner block closes the session before the shared objects are released below.
        velka::erp::ClientSession session(dir, QString());
        session.setCompany(session.defaultCompany());
        velka::DataModule_Library->Database1->setHandle(session.handle());
        auto* window = velka::forms::createForm<velka::reports::TF_RelAcompanhamentoAdiantFornec>();
        window->show();
        const int company = window->DBLookupComboBox1->findData(period.company);
        // findData gives -1 for a company that is not in the list, and the maximum turns that into
        // entry 0, the first of the list.
        window->DBLookupComboBox1->setCurrentIndex(std::max(0, company));
        window->cxDateEdit1->setDate(period.from);
        window->cxDateEdit2->setDate(period.to);
        window->cxDateEdit3->setDate(period.base);
        window->cxCheckBox2->setChecked(true);
        // The polling has to be running before the click, because the window is freed right after
        // the click returns. The calls to drive therefore happen during the click, in the event
        // loop that serves the preview.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The preview is looked for first as the modal widget and then as the active window.
            // The cast gives null for another kind of window, and that turn of the timer then does
            // nothing.
            auto* preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget());
            if (!preview)
                preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeWindow());
            if (preview && drive(*preview)) {
                // Stopping the timer before closing the preview keeps drive from being called
                // again on a window that is going away.
                poll.stop();
                preview->close();
            }
        });
        poll.start();
        window->B_Visualiza->click();
        velka::Application::instance().free(window);
    }
    velka::releaseSharedObjects(velka::librarySharedObjects());
    return status;
}

// Works as a small state machine, since the function passed to withPreview is called again every
// few milliseconds: wait for page 1, press the button once, then wait for the last page. The flags
// below carry the state from one call to the next.
int measurePages(const QString& dir, const Period& period)
{
    LoopWatch loop;
    Stopwatch clock;
    bool first = false;
    bool pressed = false;
    int pages = 0;
    withPreview(dir, period, [&](velka::forms::TF_Preview& p) {
        velka::report::ReportViewer* viewer = p.ppViewer1;
        if (!first) {
            // There is no current page until the preview shows one.
            if (!viewer->currentPage())
                return false;
            first = true;
            // The longest stretch is the value reached so far; the line for the last page prints
            // it again over the longer period.
            figures("first-page", clock.wallMs(), clock.cpuMs(), loop.longest());
        }
        if (!pressed) {
            // Set before the click so that the button is pressed once; later calls go on to the
            // test for the last page.
            pressed = true;
            p.SpeedButton6->click(); // "Última página", as Ctrl+End
            return false;
        }
        // The count must be known to be final. While pages are still being laid out, page 40 of 40
        // may be just the newest page and not the last one.
        if (!viewer->pageCountKnown() || viewer->absolutePageNo() != viewer->pageCount())
            return false;
        pages = viewer->pageCount();
        figures("last-page", clock.wallMs(), clock.cpuMs(), loop.longest());
        // A line of two parts, which runChild tells from the six-part figures lines.
        std::printf("pages %d\n", pages);
        return true;
    });
    // If the preview closes before the last page, pages is still 0 and the process reports
    // failure.
    return first && pages > 0 ? 0 : 1;
}

int takeScreenshot(const QString& dir, const Period& period, const QString& file)
{
    bool placed = false;
    bool saved = false;
    QElapsedTimer settle;
    withPreview(dir, period, [&](velka::forms::TF_Preview& p) {
        if (!placed) {
            // Page 3 has to exist before the preview can go to it, so a report needs at least
            // three pages for a picture to be taken.
            if (p.ppViewer1->pageCount() < 3)
                return false;
            p.setGeometry(p.screen()->availableGeometry()); // no window manager to maximise it
            p.ppViewer1->gotoPage(3);
            p.ppViewer1->setSelectionArea(QRectF(0, 50, 140, 12));
            placed = true;
            settle.start();
            return false;
        }
        // Waits 1.5 seconds by returning false and not by sleeping, so the event loop keeps
        // painting the window and laying out pages meanwhile.
        if (settle.elapsed() < 1500)
            return false;
        // Window 0 means the whole screen. save returns false when the file cannot be written, and
        // the exit code follows it.
        saved = p.screen()->grabWindow(0).save(file);
        return true;
    });
    return saved ? 0 : 1;
}

// Esc `afterMs` after "&Visualiza" (while the database computes the main
// statement), or once `afterPages` pages exist: how long until the layout stopped.
int measureCancel(const QString& dir, const Period& period, int afterMs, int afterPages)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceEsc;
    bool pressed = false;
    int pagesAtEsc = 0;
    withPreview(dir, period, [&](velka::forms::TF_Preview& p) {
        velka::report::ReportViewer* viewer = p.ppViewer1;
        if (!pressed) {
            // Both limits must be met, and each caller switches one off with 0: with 300 and 0 the
            // time alone decides, with 0 and 20 the page count alone.
            if (clock.elapsed() < afterMs || viewer->pageCount() < afterPages)
                return false;
            pressed = true;
            // Read before the cancellation, so the note shows how many pages existed at the moment
            // of Esc.
            pagesAtEsc = viewer->pageCount();
            // Started before the cancel call, so time spent inside that call counts too.
            sinceEsc.start();
            viewer->cancelGeneration(); // what Esc and closing the window do first
            return false;
        }
        // Looked at on each tick of the 5 ms poll, so the measured time can exceed the real one by
        // about a tick.
        if (viewer->isGenerating())
            return false;
        // The cancel measures have no processor time, so that place holds 0, and the extra value
        // carries the page count instead of an event-loop figure.
        figures(afterPages == 0 ? "cancel-in-statement" : "cancel-in-layout", double(sinceEsc.nsecsElapsed()) / 1e6, 0,
                double(pagesAtEsc));
        return true;
    });
    return pressed ? 0 : 1;
}

// Runs the report command inside this process, so the peak memory that figures prints includes its
// work.
int measurePdf(const QString& dir, const Period& period, const QString& pdf)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Stopwatch clock;
    const int status = velka::reports::cli::runReportCommand(
        {QStringLiteral("--db"), dir, QStringLiteral("--company"), QString::number(period.company), QStringLiteral("--from"),
         period.from.toString(Qt::ISODate), QStringLiteral("--to"), period.to.toString(Qt::ISODate),
         QStringLiteral("--base-date"), period.base.toString(Qt::ISODate), QStringLiteral("--pending"),
         QStringLiteral("--compensated"), QStringLiteral("--pdf"), pdf},
        out, err);
    // Both clocks are read before the output is flushed, which keeps the flush out of the result.
    const double wall = clock.wallMs();
    const double cpu = clock.cpuMs();
    // The stream has a buffer of its own; emptying it first keeps the command's text from mixing
    // with the figures line.
    out.flush();
    if (status != 0)
        return status;
    figures("pdf", wall, cpu, 0);
    return 0;
}

// The meaning of extra depends on the measure: processor milliseconds for the first and last page,
// pages present at Esc for the two cancels, the report's length for "pages", and 0 for the PDF.
struct Figures {
    QString what;
    double wallMs = 0, cpuMs = 0, peakMiB = 0, extra = 0;
};

std::vector<Figures> runChild(const QStringList& arguments)
{
    QProcess child;
    // Errors of the child go straight to the terminal, while its standard output is kept for
    // reading the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    std::vector<Figures> out;
    // Waits without a time limit. A child that could not be started gives an empty list.
    if (!child.waitForFinished(-1))
        return out;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Lines of another shape are skipped, so text printed by the report command does no harm
        // here.
        if (parts.size() == 6 && parts[0] == "figures")
            out.push_back({QString::fromUtf8(parts[1]), parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble(),
                           parts[5].toDouble()});
        else if (parts.size() == 2 && parts[0] == "pages")
            out.push_back({QStringLiteral("pages"), 0, 0, 0, parts[1].toDouble()});
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    velka::db::tuneProgramProcess();
    // The arguments are searched by hand because the platform has to be chosen before QApplication
    // is built, and the parser runs after that.
    const bool display = std::any_of(argv, argv + argc, [](const char* a) { return qstrcmp(a, "--screenshot") == 0; });
    // A platform set by the user is left alone. The value set here is also inherited by the child
    // processes.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("db"), QStringLiteral("Demo database folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("company"), QStringLiteral("Company code, 0 every company (default 0)."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("from"), QStringLiteral("First day (default 2024-01-01)."), QStringLiteral("date"),
                      QStringLiteral("2024-01-01")});
    parser.addOption({QStringLiteral("to"), QStringLiteral("Last day (default 2024-12-31)."), QStringLiteral("date"),
                      QStringLiteral("2024-12-31")});
    parser.addOption({QStringLiteral("base-date"), QStringLiteral("Base date (default the last day)."), QStringLiteral("date")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each measure; the best is shown (default 1)."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("measure"), QStringLiteral("(internal)"), QStringLiteral("what")});
    parser.addOption({QStringLiteral("pdf"), QStringLiteral("(internal)"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("screenshot"), QStringLiteral("Picture of the preview laying out, to FILE (needs a display)."),
                      QStringLiteral("file")});
    parser.addHelpOption();
    parser.process(app);

    const QString dir = parser.value(QStringLiteral("db"));
    if (dir.isEmpty()) {
        std::fprintf(stderr, "--db DIR is required (a folder written by velka-demo-db)\n");
        return 2;
    }
    Period period;
    period.company = parser.value(QStringLiteral("company")).toDouble();
    period.from = QDate::fromString(parser.value(QStringLiteral("from")), Qt::ISODate);
    period.to = QDate::fromString(parser.value(QStringLiteral("to")), Qt::ISODate);
    // Without a base date the last day is used: --to 2024-06-30 alone also gives 2024-06-30 as
    // base.
    period.base = parser.isSet(QStringLiteral("base-date"))
        ? QDate::fromString(parser.value(QStringLiteral("base-date")), Qt::ISODate)
        : period.to;

    if (parser.isSet(QStringLiteral("screenshot")))
        return takeScreenshot(dir, period, parser.value(QStringLiteral("screenshot")));
    // Empty in the process the user starts; runChild's processes carry a name here and return from
    // one of the branches below.
    const QString measure = parser.value(QStringLiteral("measure"));
    if (measure == QLatin1String("pages"))
        return measurePages(dir, period);
    if (measure == QLatin1String("cancel-statement"))
        return measureCancel(dir, period, 300, 0);
    // Esc is sent once 20 pages exist, so the report must be at least that long.
    if (measure == QLatin1String("cancel-layout"))
        return measureCancel(dir, period, 0, 20);
    if (measure == QLatin1String("pdf"))
        return measurePdf(dir, period, parser.value(QStringLiteral("pdf")));

    QTemporaryDir temporary;
    // The children receive the dates already worked out, so defaults are settled once, here.
    const QStringList common{QStringLiteral("--db"), dir, QStringLiteral("--company"), parser.value(QStringLiteral("company")),
                             QStringLiteral("--from"), period.from.toString(Qt::ISODate), QStringLiteral("--to"),
                             period.to.toString(Qt::ISODate), QStringLiteral("--base-date"), period.base.toString(Qt::ISODate)};
    std::map<QString, Figures> best;
    int pages = 0;
    // Text that is not a number converts to 0, and the maximum turns 0 or less into one run.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    for (int run = 0; run < runs; ++run) {
        for (const QString& what : {QStringLiteral("pages"), QStringLiteral("pdf"), QStringLiteral("cancel-statement"),
                                    QStringLiteral("cancel-layout")}) {
            QStringList arguments = common;
            arguments << QStringLiteral("--measure") << what;
            if (what == QLatin1String("pdf"))
                arguments << QStringLiteral("--pdf") << temporary.filePath(QStringLiteral("report.pdf"));
            for (const Figures& f : runChild(arguments)) {
                // The page count is a property of the report and not a measurement, so it is kept
                // apart and the latest one stands.
                if (f.what == QLatin1String("pages")) {
                    pages = int(f.extra);
                    continue;
                }
                auto it = best.find(f.what);
                const bool better = f.what.startsWith(QLatin1String("cancel")) ? f.wallMs : f.cpuMs;
                // Cancels compare by wall-clock time, as their processor time is 0; the others
                // compare by processor time. The whole record is replaced, so the figures in a row
                // belong to one run: 4900 ms followed by 4700 ms keeps the second run, even if its
                // wall-clock time was longer.
                if (it == best.end() || (f.what.startsWith(QLatin1String("cancel")) ? f.wallMs < it->second.wallMs
                                                                                       : f.cpuMs < it->second.cpuMs))
                    best[f.what] = f;
                (void)better;
            }
        }
    }
    std::printf("analytic report, company %s, %s to %s, pending and compensated: %d pages\n",
                qPrintable(parser.value(QStringLiteral("company"))), qPrintable(period.from.toString(Qt::ISODate)),
                qPrintable(period.to.toString(Qt::ISODate)), pages);
    std::printf("%-22s %10s %10s %9s  %s\n", "measure", "wall ms", "cpu ms", "peak MiB", "note");
    // The names are listed here to print in this order; the map would give them alphabetically.
    for (const char* what : {"first-page", "last-page", "pdf", "cancel-in-statement", "cancel-in-layout"}) {
        auto it = best.find(QString::fromLatin1(what));
        // No run delivered a figures line for this measure.
        if (it == best.end()) {
            std::printf("%-22s failed\n", what);
            continue;
        }
        const Figures& f = it->second;
        QString note;
        if (f.what == QLatin1String("first-page") || f.what == QLatin1String("last-page"))
            note = QStringLiteral("longest work between two event-loop turns %1 ms cpu").arg(f.extra, 0, 'f', 1);
        else if (f.what.startsWith(QLatin1String("cancel")))
            note = QStringLiteral("Esc with %1 pages laid out; time until the layout stopped").arg(f.extra);
        std::printf("%-22s %10.0f %10.0f %9.1f  %s\n", what, f.wallMs, f.cpuMs, f.peakMiB, qPrintable(note));
    }
    const auto last = best.find(QStringLiteral("last-page"));
    const auto pdf = best.find(QStringLiteral("pdf"));
    // Printed when both measures exist and the divisor is above zero: 6000 ms for the last page
    // against 4000 ms for the PDF gives 1.50.
    if (last != best.end() && pdf != best.end() && pdf->second.cpuMs > 0)
        std::printf("last page / PDF processor time: %.2f\n", last->second.cpuMs / pdf->second.cpuMs);
    return 0;
}
