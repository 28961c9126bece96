// bench_reports [--sizes 5000,50000] [--work DIR] [--keep]
//
// The supplier advance report end to end on demo databases of growing size, a
// full-year period (every advance of the year, pending and compensated):
//   - preview: the report window's "&Visualiza" until the preview shows page 1;
//   - PDF: the complete analytic report written by velka-report's code.
// Each measurement runs in a process of its own (this program started again with
// --measure), so its peak memory is its own. Prints wall-clock time, processor
// time (the machine may be shared: the steadier figure) and peak resident memory.
#include "erp/DemoGenerator.h"
#include "erp/ErpDriver.h"
#include "forms/CreateForm.h"
#include "forms/U_Preview.h"
#include "erp/ClientSession.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "plugin/SharedObjects.h"
#include "datamodule/U_Datamodule_Library.h"
#include "reports/U_RelAcompanhamentoAdiantFornec.h"
#include "reports/tools/ReportCommand.h"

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
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <ctime>

namespace {

const QDate kReferenceDate(2024, 12, 31);

double cpuMsNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Peak resident memory of this process, in MiB.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Stopwatch {
    QElapsedTimer wall;
    double cpu = cpuMsNow();
    Stopwatch() { wall.start(); }
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return cpuMsNow() - cpu; }
};

// One line of figures, read back by the parent process.
void report(const char* what, double wallMs, double cpuMs, int pages)
{
    std::printf("figures %s %.1f %.1f %.1f %d\n", what, wallMs, cpuMs, peakMiB(), pages);
    std::fflush(stdout);
}

// The page count pdfinfo reads from a PDF file (0 when it cannot).
int pdfPageCount(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(60000))
        return 0;
    for (const QByteArray& line : pdfinfo.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// --- measurements (child processes) ---

int measurePreview(const QString& dir)
{
    velka::erp::registerErpDriver();
    velka::createSharedObjects(velka::librarySharedObjects());
    velka::ui::ScopedMessageResponder noBoxes;
    int status = 0;
    {
        velka::erp::ClientSession session(dir, QString());
        session.setCompany(session.defaultCompany());
        velka::DataModule_Library->Database1->setHandle(session.handle());

        auto* window = velka::forms::createForm<velka::reports::TF_RelAcompanhamentoAdiantFornec>();
        window->show();
        window->DBLookupComboBox1->setCurrentIndex(0); // every company
        window->cxDateEdit1->setDate(QDate(kReferenceDate.year(), 1, 1));
        window->cxDateEdit2->setDate(kReferenceDate);
        window->cxDateEdit3->setDate(kReferenceDate);
        window->cxCheckBox2->setChecked(true);

        Stopwatch clock;
        double firstWall = -1;
        double firstCpu = -1;
        int pages = 0;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* preview = qobject_cast<velka::forms::TF_Preview*>(QApplication::activeModalWidget());
            if (!preview || !preview->ppViewer1->currentPage())
                return;
            poll.stop();
            firstWall = clock.wallMs();
            firstCpu = clock.cpuMs();
            pages = preview->ppViewer1->pageCount();
            preview->close();
        });
        poll.start();
        window->B_Visualiza->click();
        if (firstWall < 0) {
            std::fprintf(stderr, "no preview page appeared\n");
            status = 1;
        } else {
            report("preview", firstWall, firstCpu, pages);
        }
        velka::Application::instance().free(window);
    }
    velka::releaseSharedObjects(velka::librarySharedObjects());
    return status;
}

int measurePdf(const QString& dir, const QString& pdf)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Stopwatch clock;
    const int status = velka::reports::cli::runReportCommand(
        {QStringLiteral("--db"), dir, QStringLiteral("--company"), QStringLiteral("0"), QStringLiteral("--from"),
         QDate(kReferenceDate.year(), 1, 1).toString(Qt::ISODate), QStringLiteral("--to"),
         kReferenceDate.toString(Qt::ISODate), QStringLiteral("--base-date"), kReferenceDate.toString(Qt::ISODate),
         QStringLiteral("--pending"), QStringLiteral("--compensated"), QStringLiteral("--pdf"), pdf},
        out, err);
    const double wall = clock.wallMs();
    const double cpu = clock.cpuMs();
    out.flush();
    err.flush();
    if (status != 0)
        return status;
    report("pdf", wall, cpu, pdfPageCount(pdf));
    return 0;
}

// --- the parent: databases and the table ---

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMiB = 0;
    int pages = 0;
    bool ok = false;
};

Figures runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Figures f;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return f;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 6 && parts[0] == "figures") {
            f.wallMs = parts[2].toDouble();
            f.cpuMs = parts[3].toDouble();
            f.peakMiB = parts[4].toDouble();
            f.pages = parts[5].toInt();
            f.ok = true;
        }
    }
    return f;
}

QString demoDatabase(const QString& work, int advances)
{
    const QString dir = QDir(work).filePath(QStringLiteral("demo-%1").arg(advances));
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral("velka.ini"))))
        return dir;
    velka::erp::DemoOptions options;
    options.advances = advances;
    options.referenceDate = kReferenceDate;
    options.suppliers = std::max(300, advances / 20);
    options.hashIterations = 1000;
    QElapsedTimer t;
    t.start();
    const auto summary = velka::erp::generateDemoDatabase(dir, options);
    std::printf("demo database of %d advances (%d suppliers, %d documents) written in %.1f s\n", summary.advances,
                summary.suppliers, summary.documents, double(t.elapsed()) / 1000.0);
    return dir;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("sizes"), QStringLiteral("Advances per demo database."), QStringLiteral("list"),
                      QStringLiteral("5000,50000")});
    parser.addOption({QStringLiteral("work"), QStringLiteral("Folder for the demo databases (kept between runs)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("measure"), QStringLiteral("(internal) preview or pdf."), QStringLiteral("what")});
    parser.addOption({QStringLiteral("db"), QStringLiteral("(internal) database folder."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("pdf"), QStringLiteral("(internal) PDF file."), QStringLiteral("file")});
    parser.addHelpOption();
    parser.process(app);

    if (parser.value(QStringLiteral("measure")) == QLatin1String("preview"))
        return measurePreview(parser.value(QStringLiteral("db")));
    if (parser.value(QStringLiteral("measure")) == QLatin1String("pdf"))
        return measurePdf(parser.value(QStringLiteral("db")), parser.value(QStringLiteral("pdf")));

    QTemporaryDir temporary;
    const QString work = parser.isSet(QStringLiteral("work")) ? parser.value(QStringLiteral("work")) : temporary.path();
    QDir().mkpath(work);
    velka::erp::registerErpDriver();

    std::printf("supplier advance report, analytic, every company, %d-01-01 to %s, pending and compensated\n",
                kReferenceDate.year(), qPrintable(kReferenceDate.toString(Qt::ISODate)));
    std::printf("%9s  %-28s %10s %10s %9s %7s\n", "advances", "measure", "wall ms", "cpu ms", "peak MiB", "pages");
    for (const QString& size : parser.value(QStringLiteral("sizes")).split(QLatin1Char(','))) {
        const int advances = size.toInt();
        const QString dir = demoDatabase(work, advances);
        const Figures preview = runChild({QStringLiteral("--measure"), QStringLiteral("preview"), QStringLiteral("--db"), dir});
        const QString pdf = QDir(work).filePath(QStringLiteral("report-%1.pdf").arg(advances));
        const Figures file = runChild({QStringLiteral("--measure"), QStringLiteral("pdf"), QStringLiteral("--db"), dir,
                                       QStringLiteral("--pdf"), pdf});
        auto row = [advances](const char* what, const Figures& f, const char* pagesNote) {
            if (!f.ok) {
                std::printf("%9d  %-28s failed\n", advances, what);
                return;
            }
            std::printf("%9d  %-28s %10.0f %10.0f %9.1f %7d%s\n", advances, what, f.wallMs, f.cpuMs, f.peakMiB, f.pages,
                        pagesNote);
        };
        row("first preview page", preview, " (laid out so far)");
        row("complete analytic PDF", file, "");
        std::fflush(stdout);
    }
    return 0;
}
