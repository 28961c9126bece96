// Figures for the spreadsheet export (printed, never judged): 100,000 rows of
// 10 columns from a query into an xlsx file through the typed layout, split into
// filling the worksheet from the query and saving the file, against Python's
// xlsxwriter writing the same rows read from the same database file
// (xlsxwriter_bench.py beside this file, run when python3 has the module).
//
//   export_bench [rows]
#include "platform/db/Engine.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/xlsx/QueryExport.h"
#include "platform/xlsx/XlsxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace velka;

namespace {

const char* const kSelect = "SELECT ID, CODE, NAME, AMOUNT, RATE, DT, DOC, FLAG, QTY, NOTE FROM B ORDER BY ID";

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

struct Timing {
    double fillMs = 1e300;
    double saveMs = 1e300;
    qint64 bytes = 0;
};

Timing exportOnce(const QString& path)
{
    Timing t;
    QElapsedTimer clock;
    clock.start();
    db::TQuery q;
    q.setDatabaseName(QStringLiteral("Bench"));
    q.setSql(QString::fromLatin1(kSelect));
    q.Open();
    xlsx::XlsxWriter writer;
    xlsx::beginQueryExport(writer, path);
    xlsx::writeQueryRows(q, writer.sheet(0));
    t.fillMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    writer.save();
    t.saveMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    t.bytes = QFileInfo(path).size();
    return t;
}

double perSecond(int rows, double ms)
{
    return ms > 0 ? rows / (ms / 1000.0) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("bench.sqlite"));
    createData(data, rows);

    const db::DbHandle handle =
        db::Engine::instance().openDatabase(QStringLiteral("SQLITE"), {QStringLiteral("SERVER NAME=") + data});
    Timing best;
    {
        db::TDatabase database;
        database.setDatabaseName(QStringLiteral("Bench"));
        database.setHandle(handle);
        for (int run = 0; run < 3; ++run) {
            const Timing t = exportOnce(dir.filePath(QStringLiteral("export.xlsx")));
            if (t.fillMs + t.saveMs < best.fillMs + best.saveMs)
                best = t;
        }
        database.setHandle(db::NoHandle);
    }
    db::Engine::instance().closeDatabase(handle);

    std::printf("export of %d rows x 10 columns (best of 3)\n", rows);
    std::printf("  C++ query -> worksheet : %9.1f ms\n", best.fillMs);
    std::printf("  C++ save (libxlsxwriter): %9.1f ms\n", best.saveMs);
    std::printf("  C++ total               : %9.1f ms  %10.0f rows/s  (%lld bytes)\n", best.fillMs + best.saveMs,
                perSecond(rows, best.fillMs + best.saveMs), static_cast<long long>(best.bytes));
    std::fflush(stdout);

    const QString script = QStringLiteral(VELKA_BENCH_DIR "/xlsxwriter_bench.py");
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedChannels);
    python.start(QStringLiteral("/usr/bin/python3"), {script, data, dir.path(), QString::number(rows)});
    if (!python.waitForStarted() || !python.waitForFinished(-1) || python.exitCode() != 0)
        std::printf("  (python3-xlsxwriter comparison not run: install python3-xlsxwriter)\n");
    return 0;
}
