// Renders the tabular benchmark report and prints its figures (never pass/fail).
//
//   report_bench pdf <rows> <file.pdf>   the whole report to PDF
//   report_bench first-page <rows>       time until the viewer shows page 1
//
// Each mode prints one line of key=value figures; run.sh runs every size in a
// process of its own so that peak memory belongs to that size alone.
#include "BenchRows.h"

#include "platform/report/PdfDevice.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString layoutPath()
{
    return QStringLiteral(VELKA_SOURCE_DIR "/bench/report/tabular.report");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s pdf <rows> <file.pdf> | first-page <rows>\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const long rows = QString::fromLocal8Bit(argv[2]).toLong();
    velka::bench::BenchRows data(rows);

    if (mode == QLatin1String("pdf") && argc >= 4) {
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        auto report = velka::report::Report::load(layoutPath());
        report->setDataPipeline(QStringLiteral("rows"), &data);
        const int pages = velka::report::PdfDevice::write(*report, QString::fromLocal8Bit(argv[3]));
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        std::printf("engine=ours mode=pdf rows=%ld pages=%d seconds=%.3f cpu=%.3f peak_kb=%ld\n", rows, pages, seconds, cpu,
                    peakKb());
        return 0;
    }
    if (mode == QLatin1String("first-page")) {
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        auto report = velka::report::Report::load(layoutPath());
        report->setDataPipeline(QStringLiteral("rows"), &data);
        velka::report::ReportViewer viewer;
        viewer.resize(1000, 800);
        viewer.setReport(report.get());
        viewer.generate();
        // Paint the page the user would see.
        QImage frame(viewer.viewport()->size(), QImage::Format_RGB32);
        viewer.viewport()->render(&frame);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        std::printf("engine=ours mode=first-page rows=%ld seconds=%.4f cpu=%.4f peak_kb=%ld\n", rows, seconds, cpu, peakKb());
        return 0;
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
