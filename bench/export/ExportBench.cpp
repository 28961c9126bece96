// Figures for the spreadsheet export (printed, never judged): 100,000 rows of
// 10 columns from a query into an xlsx file through the typed layout (query,
// worksheet, save and the read-back check), against Python's xlsxwriter writing
// the same rows read from the same database file, in its default and in its
// constant-memory mode (xlsxwriter_bench.py beside this file, run when python3
// has the module). Every run is a process of its own, the three kinds taken in
// turn, so each peak resident memory is that run's alone; the best of five of
// each kind is printed, wall-clock and processor time.
//
//   export_bench [rows]
#include "bench/support/Stopwatch.h"
#include "platform/db/Engine.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/xlsx/QueryExport.h"
#include "platform/xlsx/XlsxWriter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using namespace velka;

namespace {

const char* const kSelect = "SELECT ID, CODE, NAME, AMOUNT, RATE, DT, DOC, FLAG, QTY, NOTE FROM B ORDER BY ID";
constexpr int kRuns = 5;

void createData(const QString& file, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    const QByteArray sql = QStringLiteral(
        "CREATE TABLE B (ID INTEGER PRIMARY KEY, CODE INTEGER, NAME VARCHAR2(60), AMOUNT REAL, RATE REAL, DT DATE, "
        "DOC VARCHAR2(20), FLAG CHAR(1), QTY INTEGER, NOTE VARCHAR2(100));"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
        "INSERT INTO B SELECT I, I %% 977, 'Fornecedor ' || I, I * 1.25, 1.0 / (I %% 13 + 1), "
        "printf('2026-%%02d-%%02d 10:00:00', I %% 12 + 1, I %% 28 + 1), 'NF-' || I, "
        "CASE WHEN I %% 2 = 0 THEN 'S' ELSE 'N' END, I %% 50, "
        "CASE WHEN I %% 3 = 0 THEN NULL ELSE 'observação ' || I END FROM N;")
        .arg(rows).replace(QStringLiteral("%%"), QStringLiteral("%")).toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// One export in this process; prints "figures wall cpu peak bytes".
int exportOnce(const QString& data, const QString& path)
{
    const db::DbHandle handle =
        db::Engine::instance().openDatabase(QStringLiteral("SQLITE"), {QStringLiteral("SERVER NAME=") + data});
    {
        db::TDatabase database;
        database.setDatabaseName(QStringLiteral("Bench"));
        database.setHandle(handle);
        const bench::Stopwatch clock;
        db::TQuery q;
        q.setDatabaseName(QStringLiteral("Bench"));
        q.setSql(QString::fromLatin1(kSelect));
        q.setUniDirectional(true); // as velka-report --xlsx reads its rows
        q.Open();
        xlsx::writeQueryToXlsx(q, path);
        std::printf("figures %.1f %.1f %.1f %lld\n", clock.wallMs(), clock.cpuMs(), bench::peakMiB(),
                    static_cast<long long>(QFileInfo(path).size()));
        q.Close();
        database.setHandle(db::NoHandle);
    }
    db::Engine::instance().closeDatabase(handle);
    return 0;
}

struct Figures {
    double wallMs = 1e300;
    double cpuMs = 1e300;
    double peakMiB = 1e300;
    long long bytes = 0;
    bool ran = false;
};

// Runs a program that prints a "figures" line and keeps the best of each figure.
void measure(const QString& program, const QStringList& arguments, Figures& best)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(program, arguments);
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return;
    for (const QByteArray& line : run.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 5 || f[0] != "figures")
            continue;
        best.wallMs = std::min(best.wallMs, f[1].toDouble());
        best.cpuMs = std::min(best.cpuMs, f[2].toDouble());
        best.peakMiB = std::min(best.peakMiB, f[3].toDouble());
        best.bytes = f[4].toLongLong();
        best.ran = true;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--one")
        return exportOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("bench.sqlite"));
    createData(data, rows);

    const QString script = QStringLiteral(VELKA_BENCH_DIR "/xlsxwriter_bench.py");
    std::map<std::string, Figures> best;
    const char* const kinds[] = {"C++ typed layout", "Python xlsxwriter default", "Python xlsxwriter constant_memory"};
    for (int run = 0; run < kRuns; ++run) {
        measure(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--one"), data, dir.filePath(QStringLiteral("cxx.xlsx"))}, best[kinds[0]]);
        measure(QStringLiteral("/usr/bin/python3"), {script, data, dir.filePath(QStringLiteral("py.xlsx")), QStringLiteral("default")},
                best[kinds[1]]);
        measure(QStringLiteral("/usr/bin/python3"),
                {script, data, dir.filePath(QStringLiteral("py.xlsx")), QStringLiteral("constant_memory")}, best[kinds[2]]);
    }

    std::printf("export of %d rows x 10 columns, query to finished file (best of %d, each run a process)\n", rows, kRuns);
    std::printf("  %-34s %10s %10s %10s %12s\n", "", "wall ms", "cpu ms", "peak MiB", "bytes");
    for (const char* kind : kinds) {
        const Figures& f = best[kind];
        if (!f.ran) {
            std::printf("  %-34s not run (install python3-xlsxwriter)\n", kind);
            continue;
        }
        std::printf("  %-34s %10.1f %10.1f %10.1f %12lld\n", kind, f.wallMs, f.cpuMs, f.peakMiB, f.bytes);
    }
    const Figures& cxx = best[kinds[0]];
    const Figures& pyDefault = best[kinds[1]];
    const Figures& pyConstant = best[kinds[2]];
    if (cxx.ran && pyDefault.ran && pyConstant.ran) {
        std::printf("  Python default / C++: %.2fx wall, %.2fx cpu; C++ peak / Python constant_memory peak: %.2fx\n",
                    pyDefault.wallMs / cxx.wallMs, pyDefault.cpuMs / cxx.cpuMs, cxx.peakMiB / pyConstant.peakMiB);
    }
    return 0;
}
