// bench_reports [--sizes 5000,50000] [--growth 5000,20000,50000] [--work DIR]
//
// The supplier advance report end to end on demo databases (the generator's
// defaults, as velka-demo-db writes them: 300 suppliers, four companies), period
// the whole year of the reference date, pending and compensated advances, base
// date the reference date. Side by side for each size of --sizes:
//   - velka-report's code: analytic PDF of company 1 and of every company, the
//     synthetic PDF, xlsx and JSON (company 1), and the synthetic and aging PDFs of
//     every company side by side (the aging one ends with its chart page);
//   - the preview: the report window's "&Visualiza" (every company) until page 1
//     shows, then the last page (the viewer's "last page" command); and page 1 of
//     the window as it opens, on the session's company;
// and for each size of --growth, the report statements alone (every company):
// the main statement once, the detail statement once per advance listed (one
// query closed and opened again, as the analytic report runs it) and the synthetic
// statement once, with their growth from one size to the next against the growth
// of the rows listed.
//
// Each measurement runs in a process of its own (this program started again with
// --measure), so its peak resident memory is its own. Figures: wall-clock time,
// processor time (the machine may be shared: the steadier figure), peak memory.
#include "platform/db/ProgramProcess.h"
#include "erp/DemoGenerator.h"
#include "erp/ErpDriver.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "erp/ClientSession.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "plugin/SharedObjects.h"
#include "datamodule/U_Datamodule_Library.h"
#include "reports/ReportOrdering.h"
#include "reports/ReportStatements.h"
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
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

using velka::bench::cpuMsNow;
using velka::bench::peakMiB;
using velka::bench::Stopwatch;


// Fixed rather than taken from the clock, so that the demo data, the report filters and the
// preview agree from run to run. Changing it calls for an empty --work folder, because
// demoDatabase reuses databases already written with the former date.
const QDate kReferenceDate(2024, 12, 31);

// One line of figures, read back by the parent process: name, wall, cpu, peak, count.
void report(const char* what, double wallMs, double cpuMs, double count)
{
    // runChild splits this line at single spaces and accepts exactly six parts, so a name must
    // contain no space. The peak is read at this moment and covers the process since its start:
    // when one child reports several figures, a later one includes the memory of the earlier
    // steps.
    std::printf("figures %s %.1f %.1f %.1f %.0f\n", what, wallMs, cpuMs, peakMiB(), count);
    std::fflush(stdout);
}

// The page count pdfinfo reads from a PDF file (0 when it cannot).
int pdfPageCount(const QString& path)
{
    // Runs an external tool, after the caller has read its clock, so the wait is not part of the
    // figures. A missing pdfinfo, or one that takes over a minute, gives 0 pages and does not fail
    // the measurement.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(60000))
        return 0;
    // The colon in the prefix keeps "Page size:" and similar lines out; "Pages:          12"
    // leaves 12 once the six characters of the prefix and the padding are gone.
    for (const QByteArray& line : pdfinfo.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The filters shared by every velka-report measurement: 2024-01-01 to 2024-12-31, with base date
// 2024-12-31. Callers add the company, the form and the output file, so the variants differ only
// in those.
QStringList yearFilters(const QString& dir)
{
    return {QStringLiteral("--db"), dir, QStringLiteral("--from"),
            QDate(kReferenceDate.year(), 1, 1).toString(Qt::ISODate), QStringLiteral("--to"),
            kReferenceDate.toString(Qt::ISODate), QStringLiteral("--base-date"), kReferenceDate.toString(Qt::ISODate),
            QStringLiteral("--pending"), QStringLiteral("--compensated"), QStringLiteral("--quiet")};
}

// --- measurements (child processes) ---

// The report window's preview: of every company, page 1 and then the last page;
// of the company the window opens with (the session's), page 1.
int measurePreview(const QString& dir, bool everyCompany)
{
    velka::erp::registerErpDriver();
    velka::createLibraryObjects();
    velka::ui::ScopedMessageResponder noBoxes;
    int status = 0;
    {
        // The inner block sets the order of teardown: the window is freed, then the session ends,
        // and only after that does the function release the library objects, whose Database1 uses
        // the session's handle.
        velka::erp::ClientSession session(dir, QString());
        session.setCompany(session.defaultCompany());
        velka::DataModule_Library->Database1->setHandle(session.handle());

        auto* window = velka::forms::createForm<velka::reports::TF_RelAcompanhamentoAdiantFornec>();
        window->show();
        // Entry 0 stands for every company. Otherwise the box is left as the window filled it,
        // which is the case the session measurement is about.
        if (everyCompany)
            window->DBLookupComboBox1->setCurrentIndex(0);
        // The same period and base date as yearFilters, so that the preview can be set against the
        // PDF of every company at the end of the run.
        window->cxDateEdit1->setDate(QDate(kReferenceDate.year(), 1, 1));
        window->cxDateEdit2->setDate(kReferenceDate);
        window->cxDateEdit3->setDate(kReferenceDate);
        window->cxCheckBox2->setChecked(true);

        // Started after the window is built and filled in, so that the first figure covers the
        // click and what follows, not the opening of the window.
        Stopwatch clock;
        // -1 marks a time that was never taken; the check after the click relies on it to tell a
        // preview that showed no page.
        double firstWall = -1, firstCpu = -1, lastWall = -1, lastCpu = -1;
        int firstPages = 0, lastPages = 0;
        bool askedLast = false;
        // The click further down returns only when the modal preview closes, so nothing after it
        // could watch the pages. This timer fires inside the preview's own event loop, takes the
        // times and closes the window, which lets the click return. It is declared after the
        // variables its handler captures by reference, and so is destroyed before them.
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget());
            // Until the preview is the active modal window and has a page to show, each tick does
            // nothing and the next one, a millisecond later, tries again.
            if (!preview || !preview->ppViewer1->currentPage())
                return;
            velka::report::ReportViewer* viewer = preview->ppViewer1;
            // Runs once, at the first tick that finds a page. The count kept here is the number of
            // pages laid out so far, which may be less than the whole report.
            if (!askedLast) {
                firstWall = clock.wallMs();
                firstCpu = clock.cpuMs();
                firstPages = viewer->pageCount();
                if (!everyCompany) {
                    poll.stop();
                    preview->close();
                    return;
                }
                askedLast = true;
                // The second time starts from here, so the last-page figure leaves out the wait
                // for page 1. The handler then goes on to the check below in the same tick, which
                // catches a viewer that has already reached the last page.
                clock.restart();
                viewer->lastPage(); // laid out in the background or here, as the viewer does it
            }
            // Both conditions are needed: while the layout is still running, the viewer may stand
            // on the last page laid out so far without it being the last page of the report.
            if (!viewer->pageCountKnown() || viewer->absolutePageNo() != viewer->pageCount())
                return;
            // Stopped before the window closes, so that no further tick can find the preview again
            // and overwrite the times.
            poll.stop();
            lastWall = clock.wallMs();
            lastCpu = clock.cpuMs();
            lastPages = viewer->pageCount();
            preview->close();
        });
        poll.start();
        window->B_Visualiza->click();
        if (firstWall < 0 || (everyCompany && lastWall < 0)) {
            std::fprintf(stderr, "the preview showed no page\n");
            status = 1;
        } else if (!everyCompany) {
            // Has a name of its own because the parent keeps the figures of all children of one
            // size in a single map, where a second "preview-first" would replace the first.
            report("preview-first-session", firstWall, firstCpu, firstPages);
        } else {
            report("preview-first", firstWall, firstCpu, firstPages);
            report("preview-last", lastWall, lastCpu, lastPages);
        }
        velka::Application::instance().free(window);
    }
    velka::releaseLibraryObjects();
    return status;
}

// velka-report's code with the given options; the count is the PDF's pages (0 otherwise).
int measureCommand(const char* name, const QStringList& arguments, const QString& pdf)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Stopwatch clock;
    const int status = velka::reports::cli::runReportCommand(arguments, out, err);
    // Both clocks are read before the streams are flushed and the pages counted, so neither adds
    // to the time.
    const double wall = clock.wallMs();
    const double cpu = clock.cpuMs();
    // The text stream has its own buffer on top of stdout. Emptying it first keeps its text ahead
    // of the figures line, which must start a line of its own to be recognised by the parent.
    out.flush();
    err.flush();
    // The status becomes the exit code of the child; the parent then drops its figures and the
    // table shows "failed".
    if (status != 0)
        return status;
    report(name, wall, cpu, pdf.isEmpty() ? 0 : pdfPageCount(pdf));
    return 0;
}

// Gives the three statements the same selection: company 0, as in the "--company 0" runs, the
// whole year, and both pending and compensated advances. The key of the detail statement, "chave",
// is not set here because it changes with every advance.
void setStatementParams(velka::db::TQuery& query)
{
    query.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(0);
    query.ParamByName(QStringLiteral("codigo_fornecedor")).setAsFloat(0);
    query.ParamByName(QStringLiteral("empenho")).setAsFloat(0);
    query.ParamByName(QStringLiteral("data_inicial")).setAsDate(QDate(kReferenceDate.year(), 1, 1));
    query.ParamByName(QStringLiteral("data_final")).setAsDate(kReferenceDate);
    query.ParamByName(QStringLiteral("data_base")).setAsDate(kReferenceDate);
    query.ParamByName(QStringLiteral("filtra_rede")).setAsFloat(0);
    query.ParamByName(QStringLiteral("pendente")).setAsString(QStringLiteral("S"));
    query.ParamByName(QStringLiteral("compensado")).setAsString(QStringLiteral("S"));
}

void prepareStatement(velka::db::TQuery& query, velka::reports::ReportStatement which)
{
    // The link to the connection is this name: it must equal the one measureStatements gives its
    // TDatabase.
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(velka::reports::statementLines(which));
    query.setParallelBranches(velka::reports::runsBranchesInParallel(which));
    // Hung on BeforeOpen, so the order is applied at every opening, including each time the detail
    // query is opened again for another advance.
    query.BeforeOpen = [](velka::db::TQuery& sender) {
        velka::reports::applyReportOrder(sender, velka::reports::ReportOrder::Numerica);
    };
}

// Opens the query and walks it to the end, so that the time covers fetching every row and not just
// the first. The query stays open: measureStatements goes through the main rows a second time, and
// closing is left to the caller.
int readAll(velka::db::TQuery& query)
{
    query.Open();
    int rows = 0;
    for (query.First(); !query.Eof(); query.Next())
        ++rows;
    return rows;
}

// The three report statements of every company, timed apart.
int measureStatements(const QString& dir)
{
    using velka::reports::ReportStatement;
    // The driver, the session and the database handle must be in place, in this order, before the
    // first query opens. The three statements then run one after another in this process, with the
    // clock started again for each.
    velka::erp::registerErpDriver();
    velka::erp::ClientSession session(dir, QString());
    session.setCompany(session.defaultCompany());
    velka::db::TDatabase database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(session.handle());

    velka::db::TQuery main;
    prepareStatement(main, ReportStatement::Relatorio);
    setStatementParams(main);
    Stopwatch clock;
    const int mainRows = readAll(main);
    report("statement-main", clock.wallMs(), clock.cpuMs(), mainRows);

    velka::db::TQuery detail;
    prepareStatement(detail, ReportStatement::SubRelatorio);
    setStatementParams(detail);
    clock.restart();
    int detailRows = 0;
    // Walks the main rows already read and runs the detail statement once for each. The figure
    // therefore includes this second walk, and the cost of closing and opening the query for every
    // advance.
    for (main.First(); !main.Eof(); main.Next()) {
        // Closed before the key changes, so that the next opening runs with the new value; the
        // first pass closes a query that has not been opened yet.
        detail.Close();
        detail.ParamByName(QStringLiteral("chave")).setAsFloat(main.FieldByName(QStringLiteral("CHAVE")).AsFloat());
        detailRows += readAll(detail);
    }
    report("statement-detail", clock.wallMs(), clock.cpuMs(), detailRows);
    detail.Close();
    main.Close();

    velka::db::TQuery synthetic;
    prepareStatement(synthetic, ReportStatement::RelatorioSintetico);
    setStatementParams(synthetic);
    clock.restart();
    const int syntheticRows = readAll(synthetic);
    report("statement-synthetic", clock.wallMs(), clock.cpuMs(), syntheticRows);
    synthetic.Close();
    return 0;
}

// Turns the name given to --measure into one measurement. The names must match the first column of
// the table in main, plus "statements", which main asks for by itself; an unknown one ends the
// child with status 2.
int measure(const QString& what, const QString& dir, const QString& work)
{
    if (what == QLatin1String("preview"))
        return measurePreview(dir, true);
    if (what == QLatin1String("preview-session"))
        return measurePreview(dir, false);
    if (what == QLatin1String("statements"))
        return measureStatements(dir);
    // Named after the measurement, for example bench-pdf-all.out, whatever the format, so each
    // kind of output has its own file in the work folder.
    const QString file = QDir(work).filePath(QStringLiteral("bench-%1.out").arg(what));
    const QStringList base = yearFilters(dir);
    if (what == QLatin1String("pdf-company1"))
        return measureCommand("pdf-company1", base + QStringList{"--company", "1", "--pdf", file}, file);
    if (what == QLatin1String("pdf-all"))
        return measureCommand("pdf-all", base + QStringList{"--company", "0", "--pdf", file}, file);
    if (what == QLatin1String("pdf-synthetic"))
        return measureCommand("pdf-synthetic", base + QStringList{"--company", "1", "--form", "synthetic", "--pdf", file},
                              file);
    if (what == QLatin1String("pdf-synthetic-all"))
        return measureCommand("pdf-synthetic-all",
                              base + QStringList{"--company", "0", "--form", "synthetic", "--pdf", file}, file);
    if (what == QLatin1String("pdf-aging-all"))
        return measureCommand("pdf-aging-all", base + QStringList{"--company", "0", "--form", "aging", "--pdf", file},
                              file);
    // An empty PDF path tells measureCommand that there are no pages to count; the count is then 0
    // and the table leaves it out.
    if (what == QLatin1String("xlsx"))
        return measureCommand("xlsx", base + QStringList{"--company", "1", "--xlsx", file}, QString());
    if (what == QLatin1String("json"))
        return measureCommand("json", base + QStringList{"--company", "1", "--json", file}, QString());
    std::fprintf(stderr, "unknown measure %s\n", qPrintable(what));
    return 2;
}

// --- the parent: databases and the tables ---

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
    double count = 0;
    // Set only by runChild for a line it has read. A default Figures, such as the one a map makes
    // for a missing name, thus shows as "failed" and not as a time of zero.
    bool ok = false;
};

// Runs one measurement in a child; its figures by name.
std::map<QString, Figures> runChild(const QString& what, const QString& dir, const QString& work)
{
    QProcess child;
    // Messages of the child go straight to the terminal, while its standard output stays in the
    // pipe for the figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), what, QStringLiteral("--db"), dir, QStringLiteral("--work"), work});
    std::map<QString, Figures> figures;
    // Waits without a time limit, as large sizes may take long. A nonzero exit discards
    // everything, even figures printed before the failure, so a partly done measurement never
    // reaches the tables.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return figures;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // "figures pdf-all 812.4 790.1 210.7 96" gives six parts: 812.4 ms wall, 790.1 ms
        // processor, 210.7 MiB and 96 pages. Other lines the child prints are passed over.
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 6 && parts[0] == "figures")
            figures[QString::fromLatin1(parts[1])] = {parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble(),
                                                      parts[5].toDouble(), true};
    }
    return figures;
}

// Returns the folder of a demo database, writing it only when its velka.ini is not there yet. The
// folder name holds just the number of advances, so 5000 and 50000, present in both default lists,
// are generated once. After a change to the options below, databases kept in a --work folder have
// to be deleted by hand.
QString demoDatabase(const QString& work, int advances)
{
    const QString dir = QDir(work).filePath(QStringLiteral("demo-%1").arg(advances));
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("velka.ini"))))
        return dir;
    velka::erp::DemoOptions options;
    options.advances = advances;
    options.referenceDate = kReferenceDate;
    options.hashIterations = 1000; // the logon is not what is measured
    QElapsedTimer t;
    t.start();
    const auto summary = velka::erp::generateDemoDatabase(dir, options);
    std::printf("demo database of %d advances (%d suppliers, %d documents) written in %.1f s\n", summary.advances,
                summary.suppliers, summary.documents, double(t.elapsed()) / 1000.0);
    std::fflush(stdout);
    return dir;
}

// Keeps the order of the list, which matters for --growth, where each size is compared with the
// one before it. Empty parts are dropped: "5000,,20000" gives two sizes.
std::vector<int> sizesOf(const QString& list)
{
    std::vector<int> sizes;
    for (const QString& s : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(s.toInt());
    return sizes;
}

QString cell(const Figures& f)
{
    if (!f.ok)
        return QStringLiteral("failed");
    // With 812.4 ms, 790.1 ms and 210.7 MiB the cell reads "812 / 790 ms 211 MiB".
    return QStringLiteral("%1 / %2 ms %3 MiB").arg(f.wallMs, 0, 'f', 0).arg(f.cpuMs, 0, 'f', 0).arg(f.peakMiB, 0, 'f', 0);
}

} // namespace

// Plays two parts. With --measure it runs one measurement and exits; without it, it writes the
// demo databases, starts itself once per measurement and prints the tables from what the children
// report.
int main(int argc, char** argv)
{
    velka::db::tuneProgramProcess();
    // Qt picks its platform plugin while QApplication is built, so this has to come first. It lets
    // the preview run without a display; a value already set is kept, and the children inherit the
    // choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("sizes"), QStringLiteral("Advances per demo database, side by side."),
                      QStringLiteral("list"), QStringLiteral("5000,50000")});
    parser.addOption({QStringLiteral("growth"), QStringLiteral("Sizes for the statements' growth."),
                      QStringLiteral("list"), QStringLiteral("5000,20000,50000")});
    parser.addOption({QStringLiteral("work"), QStringLiteral("Folder for the demo databases (kept between runs)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("measure"), QStringLiteral("(internal) what to measure."), QStringLiteral("what")});
    parser.addOption({QStringLiteral("db"), QStringLiteral("(internal) database folder."), QStringLiteral("dir")});
    parser.addHelpOption();
    parser.process(app);

    QTemporaryDir temporary;
    // Without --work the databases live in the temporary folder, which is deleted when main
    // returns. A child is always given --work, so it writes its output into the parent's folder.
    const QString work = parser.isSet(QStringLiteral("work")) ? parser.value(QStringLiteral("work")) : temporary.path();
    QDir().mkpath(work);
    // Leaves before any table text is printed: the child's standard output is there for its
    // figures.
    if (parser.isSet(QStringLiteral("measure")))
        return measure(parser.value(QStringLiteral("measure")), parser.value(QStringLiteral("db")), work);

    velka::erp::registerErpDriver();
    const std::vector<int> sizes = sizesOf(parser.value(QStringLiteral("sizes")));
    const std::vector<int> growth = sizesOf(parser.value(QStringLiteral("growth")));

    std::printf("supplier advance report, %d-01-01 to %s, base date %s, pending and compensated\n",
                kReferenceDate.year(), qPrintable(kReferenceDate.toString(Qt::ISODate)),
                qPrintable(kReferenceDate.toString(Qt::ISODate)));
    std::printf("each cell: wall / processor time, peak resident memory of the measuring process\n\n");
    std::fflush(stdout);

    struct Row {
        const char* what;     // the measurement (child)
        const char* figure;   // the figure of that child
        const char* caption;
        const char* countName; // what the count is, or nullptr
    };
    // The second column must repeat the name passed to report, letter for letter, or the cell
    // shows "failed". One child can serve two rows, as "preview" does for the first and the last
    // page.
    const Row measures[] = {
        {"pdf-company1", "pdf-company1", "analytic PDF, company 1", "pages"},
        {"pdf-all", "pdf-all", "analytic PDF, every company", "pages"},
        {"pdf-synthetic", "pdf-synthetic", "synthetic PDF, company 1", "pages"},
        {"pdf-synthetic-all", "pdf-synthetic-all", "synthetic PDF, every company", "pages"},
        {"pdf-aging-all", "pdf-aging-all", "aging PDF, every company", "pages"},
        {"xlsx", "xlsx", "xlsx, company 1", nullptr},
        {"json", "json", "JSON, company 1", nullptr},
        {"preview", "preview-first", "preview, first page (every company)", "pages laid out"},
        {"preview", "preview-last", "preview, last page after the first", "pages"},
        {"preview-session", "preview-first-session", "preview, first page (company 1)", "pages laid out"},
    };
    std::map<int, std::map<QString, Figures>> bySize;
    for (int advances : sizes) {
        const QString dir = demoDatabase(work, advances);
        auto& figures = bySize[advances];
        for (const Row& row : measures) {
            // Skips a child whose figure is already known: the "preview" run of the first page
            // also brought the last one, and a size listed twice is measured once. If that child
            // failed, nothing was stored and the next row that needs it starts it again.
            if (figures.count(QString::fromLatin1(row.figure)))
                continue;
            for (const auto& [name, f] : runChild(QString::fromLatin1(row.what), dir, work))
                figures[name] = f;
        }
    }
    std::printf("%-38s", "");
    for (int advances : sizes)
        std::printf(" | %-30s", qPrintable(QStringLiteral("%1 advances").arg(advances)));
    std::printf("\n");
    for (const Row& row : measures) {
        std::printf("%-38s", row.caption);
        for (int advances : sizes) {
            // A missing name makes an empty entry here, which cell writes as "failed"; the count
            // is added only to figures that were read.
            const Figures& f = bySize[advances][QString::fromLatin1(row.figure)];
            QString text = cell(f);
            if (f.ok && row.countName)
                text += QStringLiteral(", %1 %2").arg(f.count, 0, 'f', 0).arg(QLatin1String(row.countName));
            std::printf(" | %-30s", qPrintable(text));
        }
        std::printf("\n");
    }
    for (int advances : sizes) {
        const auto& figures = bySize[advances];
        const auto last = figures.find(QStringLiteral("preview-last"));
        const auto pdf = figures.find(QStringLiteral("pdf-all"));
        // Printed only when both figures arrived and the divisor is above zero. With 500 ms for
        // the last page and 2000 ms for the PDF it shows x0.25.
        if (last != figures.end() && pdf != figures.end() && pdf->second.cpuMs > 0)
            std::printf("%d advances: last preview page / every company's PDF, processor time: x%.2f\n", advances,
                        last->second.cpuMs / pdf->second.cpuMs);
        const auto aging = figures.find(QStringLiteral("pdf-aging-all"));
        const auto synthetic = figures.find(QStringLiteral("pdf-synthetic-all"));
        if (aging != figures.end() && synthetic != figures.end() && synthetic->second.wallMs > 0
            && synthetic->second.cpuMs > 0)
            std::printf("%d advances: aging PDF / synthetic PDF, every company: wall x%.2f, processor x%.2f\n", advances,
                        aging->second.wallMs / synthetic->second.wallMs, aging->second.cpuMs / synthetic->second.cpuMs);
    }
    std::fflush(stdout);

    // The statements' growth.
    std::printf("\nreport statements, every company (wall / processor time, rows)\n");
    std::vector<std::map<QString, Figures>> statements;
    for (int advances : growth) {
        // Added even when the child failed and the map is empty, so that statements[i] always
        // belongs to growth[i] in the loops below.
        statements.push_back(runChild(QStringLiteral("statements"), demoDatabase(work, advances), work));
        const auto& f = statements.back();
        // Looks a figure up without adding it to the map; a missing one comes back as a default
        // Figures, shown as "failed" with 0 rows.
        auto at = [&f](const char* name) {
            const auto it = f.find(QString::fromLatin1(name));
            return it == f.end() ? Figures{} : it->second;
        };
        std::printf("%6d advances: main %s, %.0f rows | detail %s, %.0f lines | synthetic %s, %.0f rows\n", advances,
                    qPrintable(cell(at("statement-main"))), at("statement-main").count,
                    qPrintable(cell(at("statement-detail"))), at("statement-detail").count,
                    qPrintable(cell(at("statement-synthetic"))), at("statement-synthetic").count);
        std::fflush(stdout);
    }
    // Linear growth keeps the time ratio at the ratio of the rows listed (1.00x of linear).
    for (size_t i = 1; i < statements.size(); ++i) {
        // Not const, because operator[] adds an empty entry for a missing figure; its zeros then
        // lead to the guarded ratios below.
        auto& a = statements[i - 1];
        auto& b = statements[i];
        const double rows = a[QStringLiteral("statement-main")].count > 0
            ? b[QStringLiteral("statement-main")].count / a[QStringLiteral("statement-main")].count
            : 0;
        std::printf("%6d -> %6d: rows listed x%.2f; processor time", growth[i - 1], growth[i], rows);
        for (const char* name : {"statement-main", "statement-detail", "statement-synthetic"}) {
            const Figures& fa = a[QString::fromLatin1(name)];
            const Figures& fb = b[QString::fromLatin1(name)];
            // From 4000 to 16000 rows is x4.00; processor time going from 100 to 420 ms is x4.20,
            // hence 1.05x of linear. The detail statement is held against the main rows too, since
            // it runs once for each of them.
            const double ratio = fa.cpuMs > 0 ? fb.cpuMs / fa.cpuMs : 0;
            // Adding 10 steps over "statement-", so only "main", "detail" or "synthetic" is
            // printed; a name put into this list needs the same prefix.
            std::printf(" %s x%.2f (%.2fx of linear)", name + 10, ratio, rows > 0 ? ratio / rows : 0);
        }
        std::printf("\n");
    }
    // The whole span, from the first size to the last, which evens out the noise of single steps.
    // It needs at least two sizes, and with exactly two it covers the same pair as the line above.
    if (statements.size() > 1) {
        auto& a = statements.front();
        auto& b = statements.back();
        // The floor of 1 avoids dividing by zero when the first size listed no rows or its child
        // failed; the processor times below are treated the same way.
        const double rows = b[QStringLiteral("statement-main")].count / std::max(1.0, a[QStringLiteral("statement-main")].count);
        std::printf("%6d -> %6d: rows listed x%.2f; processor time", growth.front(), growth.back(), rows);
        for (const char* name : {"statement-main", "statement-detail", "statement-synthetic"}) {
            const double ratio = b[QString::fromLatin1(name)].cpuMs / std::max(1.0, a[QString::fromLatin1(name)].cpuMs);
            std::printf(" %s x%.2f (%.2fx of linear)", name + 10, ratio, rows > 0 ? ratio / rows : 0);
        }
        std::printf("\n");
    }
    // A failed measurement shows in its cell and leaves this status at 0, so a script has to read
    // the tables to notice it.
    return 0;
}
