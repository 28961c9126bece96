// Figures for the embedded ERP database: demo-data generation time, and the cost
// of one package routine call as the report statements make them (once per row).
// Prints figures only.
#include "erp/DemoGenerator.h"
#include "erp/ErpDriver.h"
#include "erp/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace velka::erp;

namespace {

// Returns seconds. The seed and the reference date are fixed, so two runs with the same number of
// advances are given the same options and their times can be compared.
double generate(const QString& dir, int advances)
{
    DemoOptions options;
    options.advances = advances;
    options.seed = 2026;
    options.referenceDate = QDate(2026, 12, 15);
    QElapsedTimer timer;
    timer.start();
    generateDemoDatabase(dir, options);
    return double(timer.nsecsElapsed()) / 1e9;
}

// Microseconds per call of a routine over every advance title of the folder.
void routineCost(const QString& dir, const char* label, const char* sql)
{
    // The settings are read from the database folder itself, so generate must have written that
    // folder before.
    const ConnectionSettings s = readSettingsFile(dir);
    DirectConnection c = openDirect(connectionParams(dir, s.user, s.password));
    c.session->setRole(s.role, s.rolePassword);
    sqlite3_stmt* stmt = nullptr;
    // A statement that cannot be prepared prints SQLite's message and ends this measure; main goes
    // on with the next.
    if (sqlite3_prepare_v2(c.db.get(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::printf("%-44s error: %s\n", label, sqlite3_errmsg(c.db.get()));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    qint64 calls = 0;
    // The statement is a single count, so the first step does all the work and returns one row
    // holding the number of calls.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        calls = sqlite3_column_int64(stmt, 0);
    const double us = double(timer.nsecsElapsed()) / 1e3;
    sqlite3_finalize(stmt);
    // An empty table gives zero calls and prints 0.00 instead of dividing by zero.
    std::printf("%-44s %8lld calls  %6.2f us/call\n", label, static_cast<long long>(calls), calls ? us / double(calls) : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    std::printf("Demo database generation (includes hashing the three passwords)\n");
    for (int advances : {5000, 50000}) {
        const QString dir = root.filePath(QStringLiteral("demo_%1").arg(advances));
        std::printf("  %6d advances: %6.2f s\n", advances, generate(dir, advances));
    }

    // Uses the folder left by the second pass of the loop above, so the name has to match that
    // size.
    const QString dir = root.filePath(QStringLiteral("demo_50000"));
    std::printf("Package routine calls on the 50,000-advance database\n");
    // IS NULL gives 0 or 1 and not null, so count takes in each row while the routine still has to
    // be evaluated to answer the test.
    routineCost(dir, "VALOR_INDICE (title currency, issue date)",
                "SELECT count(velka_fin__valor_indice(CODIGO_INDICE, DATA_EMISSAO) IS NULL) FROM VELKA_FIN.TITULO_PAGAR");
    routineCost(dir, "ValorCompensacaoAdiantamento",
                "SELECT count(velka_fin__pkg_titulo_pagar__valorcompensacaoadiantamento(SEQUENCIAL_TITULO_PAGAR,"
                " '2026-12-15 00:00:00') IS NULL) FROM VELKA_FIN.TITULO_PAGAR");
    routineCost(dir, "VALOR_ABERTO",
                "SELECT count(velka_fin__pkg_titulo_receber__valor_aberto(SEQUENCIAL_TITULO_RECEBER,"
                " '2026-12-15 00:00:00') IS NULL) FROM VELKA_FIN.TITULO_RECEBER");
    routineCost(dir, "VALOR_RESSARCIMENTO",
                "SELECT count(velka_fin__pkg_adiantamento_fornecedor__valor_ressarcimento(ID_ADIANTAMENTO_FORNECEDOR,"
                " '2026-12-15 00:00:00') IS NULL) FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR");
    // The same count without a routine shows the cost of the scan: 3.00 us for a routine against
    // 0.10 us here leaves about 2.90 us for the call.
    routineCost(dir, "plain column read (baseline)", "SELECT count(VALOR IS NULL) FROM VELKA_FIN.TITULO_PAGAR");
    return 0;
}
