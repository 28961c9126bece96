// Figures for the single-row lookup over a 100,000-row supplier table (printed,
// never judged), with the report's supplier statement:
//  1. opening the lookup (the statement wrapped, first rows read);
//  2. a search with "Iniciado" for a word that many rows start with (the search
//     stops counting at two rows), for a word one row starts with and for a
//     word no row starts with (both read the whole table);
//  3. a column-title sort of the whole table.
#include "erp/ErpDriver.h"
#include "tests/support/TestFixture.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using velka::lookup::TF_PesquisaGlobal5;

namespace {

constexpr int kRows = 100000;
constexpr int kRepeats = 7;

const QString kSupplierSql = QStringLiteral(
    "SELECT razao_social \"Razão Social\", codigo_fornecedor \"Código\", cgc \"CGC\", nome_fantasia \"Fantasia\" "
    "FROM VELKA_MAT.Fornecedor  union all Select '< Todos >' \"Razão Social\", 0 \"Código\", null \"CGC\", null "
    "\"Fantasia\" from dual");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Processor time of the process (the statement may run on another thread): the
// figure that holds on a shared machine.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Opens the supplier lookup and runs `action` once it is shown; returns the
// time from the call until the dialog was shown.
double runLookup(TF_PesquisaGlobal5& dialog, const std::function<void()>& action)
{
    QElapsedTimer timer;
    double shownAfter = 0;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible())
            return;
        poll.stop();
        shownAfter = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        action();
        if (dialog.isVisible())
            dialog.reject();
    });
    poll.start();
    timer.start();
    dialog.Open(kSupplierSql, 2, 1, 1, velka::lookup::pgWordSearch, QString());
    return shownAfter;
}

double timeSearch(TF_PesquisaGlobal5& dialog, const QString& word, int& rowsSeen, std::vector<double>& cpu)
{
    dialog.Word_Search->setText(word);
    dialog.ComboBox2->setCurrentText(QStringLiteral("Iniciado"));
    const double cpuStart = processCpuMs();
    const double ms = millisecondsOf([&] { dialog.Pesquisar1Click(dialog.Pesquisar1); });
    cpu.push_back(processCpuMs() - cpuStart);
    rowsSeen = dialog.Query->Active() ? dialog.Query->fetchedRowCount() : -1;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    velka::erp::registerErpDriver();
    velka::erp::TestDatabase fixture;
    const double fillMs = millisecondsOf([&] {
        fixture.exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < ")
                     + QString::number(kRows)
                     + QStringLiteral(
                         ") INSERT INTO VELKA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, CGC, ATIVO) "
                         "SELECT I, printf('%s %06d Ltda', CASE I % 4 WHEN 0 THEN 'Comercial' WHEN 1 THEN 'Distribuidora' "
                         "WHEN 2 THEN 'Indústria' ELSE 'Serviços' END, I), 'Fantasia ' || I, "
                         "printf('%08d/0001-%02d', I, I % 97), CASE WHEN I % 10 = 0 THEN 0 ELSE 1 END FROM N"));
    });
    auto database = fixture.openDatabase(QStringLiteral("Data_Base"));
    std::printf("lookup bench: %d suppliers written in %.0f ms\n", kRows, fillMs);

    TF_PesquisaGlobal5 dialog;
    std::vector<double> opens;
    struct Figure {
        const char* what;
        QString word;
        std::vector<double> ms;
        int rows = 0;
        std::vector<double> cpu;
    };
    std::vector<Figure> searches = {
        {"many rows start with the word (\"Comercial\")", QStringLiteral("Comercial"), {}, 0, {}},
        {"one row starts with the word (\"Distribuidora 012345\")", QStringLiteral("Distribuidora 012345"), {}, 0, {}},
        {"no row starts with the word (\"Iniciado\")", QStringLiteral("Iniciado"), {}, 0, {}},
    };
    std::vector<double> sorts;
    for (int r = 0; r < kRepeats; ++r) {
        for (Figure& f : searches)
            opens.push_back(runLookup(dialog, [&] { f.ms.push_back(timeSearch(dialog, f.word, f.rows, f.cpu)); }));
        runLookup(dialog, [&] {
            sorts.push_back(millisecondsOf([&] { dialog.DBGrid1TitleClick(1); }));
        });
    }

    std::printf("open (statement wrapped, first rows):            median %7.2f ms\n", median(opens));
    for (const Figure& f : searches)
        std::printf("search \"Iniciado\", %-52s median %7.2f ms, processor %7.2f ms (rows read: %d)\n", f.what,
                    median(f.ms), median(f.cpu), f.rows);
    std::printf("title sort of the whole table (\"Código\"):        median %7.2f ms\n", median(sorts));
    return 0;
}
