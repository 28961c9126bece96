// Figures for the database engine (printed, never judged):
//  1. 100,000 rows of 10 columns through TQuery against a plain sqlite3 loop
//     over the same statement on the same file;
//  2. the dialect adapter's translation time for a long report statement.
#include "platform/db/EmbeddedDriver.h"
#include "platform/db/Engine.h"
#include "platform/db/OracleAdapter.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace velka::db;

namespace {

// CPU time of this thread: the machine may be busy with other work, and waiting
// for the processor says nothing about either loop.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds join into one millisecond figure: 2 s and 500,000,000 ns give 2000 +
    // 500 = 2500 ms.
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// This constant feeds the printed heading. The table's size comes from the literal 100000 inside
// the SQL of createData, so the two have to change together.
constexpr int kRows = 100000;
// Both loops run this same text, so the difference between them lies in how the rows are read. ID
// is the integer primary key, so SQLite can return the order without a sort. The position of DT
// matters: plainLoop recognises the date column by its index, 5.
const char* const kSelect = "SELECT ID, CODE, NAME, AMOUNT, RATE, DT, DOC, FLAG, QTY, NOTE FROM B ORDER BY ID";

// Fills the table from the row number alone, so each run of the bench reads identical data. Row 6,
// for example, gets AMOUNT 7.5, RATE 1/7, DT '2026-07-07 10:00:00', FLAG 'S' and a null NOTE,
// because 6 divides by 3. Days run from 1 to 28, so each month has them.
void createData(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    // One call runs both statements in order, the table first. DT is declared DATE, but SQLite
    // keeps a text that does not look like a number as text, which is why plainLoop meets this
    // column as SQLITE_TEXT.
    sqlite3_exec(db,
        "CREATE TABLE B (ID INTEGER PRIMARY KEY, CODE INTEGER, NAME VARCHAR2(60), AMOUNT REAL, RATE REAL, DT DATE, "
        "DOC VARCHAR2(20), FLAG CHAR(1), QTY INTEGER, NOTE VARCHAR2(100));"
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 100000) "
        "INSERT INTO B SELECT I, I % 977, 'Fornecedor ' || I, I * 1.25, 1.0 / (I % 13 + 1), "
        "printf('2026-%02d-%02d 10:00:00', I % 12 + 1, I % 28 + 1), 'NF-' || I, CASE WHEN I % 2 = 0 THEN 'S' ELSE 'N' END, "
        "I % 50, CASE WHEN I % 3 = 0 THEN NULL ELSE 'observação ' || I END FROM N;",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Adds to the caller's checksum without clearing it, so the caller zeroes it between runs. The
// time covers preparing, stepping and finalizing the statement; opening and closing the connection
// stay outside.
double plainLoop(const QString& file, long long& checksum)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    const double start = cpuMs();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
    // One string per column, reused from row to row: assign keeps the capacity already gained, so
    // the loop pays for copying the text and seldom for allocating it.
    std::vector<std::string> texts(10);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < 10; ++c) {
            // SQLite types belong to the value and not to the column, so the type is asked again
            // for each cell. A null NOTE reaches the default case and adds nothing.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                // The cast drops the fraction: row 3 has AMOUNT 3.75 and adds 3. RATE adds 1 where
                // the row number divides by 13 and 0 elsewhere.
                checksum += static_cast<long long>(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                if (c == 5) { // the date column, read as a date
                    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
                    std::sscanf(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
                    // '2026-07-07 10:00:00' adds 2026 + 7 + 7 = 2040. queryLoop adds the whole
                    // part of AsDateTime for the same cell, a different quantity, so the two
                    // printed checksums are not to be compared for equality.
                    checksum += y + mo + d;
                    break;
                }
                texts[static_cast<size_t>(c)].assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                    static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
                // The length is in UTF-8 bytes: 'observação 1' has 12 characters but counts 14,
                // since ç and ã take two bytes each.
                checksum += static_cast<long long>(texts[static_cast<size_t>(c)].size());
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    const double ms = cpuMs() - start;
    sqlite3_close(db);
    return ms;
}

// Does the work of plainLoop through TQuery. The query refers to its database by the name "Bench",
// so main has to hold a TDatabase of that name with an open handle while this runs.
double queryLoop(long long& checksum)
{
    // The clock starts before the query object exists, so its construction, set-up and Open count,
    // as the prepare step does in plainLoop.
    const double start = cpuMs();
    TQuery q;
    q.setDatabaseName(QStringLiteral("Bench"));
    q.setSql(QString::fromLatin1(kSelect));
    q.Open();
    // The field pointers are collected once, after Open, which keeps the lookup by index out of
    // the row loop. They are borrowed from q and must not be deleted or kept beyond it.
    std::vector<TField*> fields;
    for (int c = 0; c < q.FieldCount(); ++c)
        fields.push_back(&q.Fields(c));
    for (; !q.Eof(); q.Next()) {
        for (TField* f : fields) {
            // Nulls add nothing, in step with the default case of plainLoop; NOTE is null in one
            // row out of three.
            if (f->IsNull())
                continue;
            switch (f->DataType()) {
            case FieldType::Integer:
                checksum += f->AsInteger();
                break;
            case FieldType::Float:
                checksum += static_cast<long long>(f->AsFloat());
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                checksum += static_cast<long long>(f->AsDateTime());
                break;
            default:
                // Converting back to UTF-8 makes the count a number of bytes, the same measure
                // plainLoop takes. The cost of that conversion is part of the TQuery figure.
                checksum += f->AsString().toUtf8().size();
                break;
            }
        }
    }
    // The time is taken before q is destroyed, so its clean-up is not counted.
    return cpuMs() - start;
}

// A report statement of about 300 lines: six UNION ALL branches with the
// constructs report statements use (DECODE, NVL, ||, package calls, sub-selects,
// comments with markers, ORDER BY sections).
QString longStatement()
{
    QStringList lines;
    lines << QStringLiteral("SELECT TMP2.* FROM (SELECT TMP.CODIGO_FORNECEDOR, TMP.RAZAO_SOCIAL, SUM(TMP.COMPENSADO) T_COMPENSADO FROM (");
    // Each branch gives 49 lines, 29 fixed and 20 filler. With five UNION ALL lines, one opening
    // line and three closing ones the statement has 1 + 294 + 5 + 3 = 303 lines.
    for (int b = 0; b < 6; ++b) {
        if (b)
            lines << QStringLiteral("UNION ALL");
        lines << QStringLiteral("/* BRANCH %1: COMPENSADOS COM OUTRO TITULO */").arg(b);
        lines << QStringLiteral("SELECT TP.CODIGO_FORNECEDOR,");
        lines << QStringLiteral("       FR.RAZAO_SOCIAL,");
        lines << QStringLiteral("       TP.CODIGO_EMPRESA,");
        lines << QStringLiteral("       TP.SEQUENCIAL_TITULO_PAGAR CHAVE,");
        lines << QStringLiteral("       'TIT - ' || TP.NUMERO_TITULO || '/' || TP.PARCELA DOC,");
        lines << QStringLiteral("       DECODE(NVL(TP.VALOR_ADIANTAMENTO_FOR,0),0,TP.VALOR, NVL(TP.VALOR_ADIANTAMENTO_FOR,0)) VALOR_ADIANTAMENTO,");
        lines << QStringLiteral("       ROUND(TP.VALOR * NVL(VELKA_FIN.VALOR_INDICE(TP.CODIGO_INDICE, TP.DATA_EMISSAO), 1), 2) VALOR_NACIONAL,");
        lines << QStringLiteral("       NVL((SELECT SUM(P.VALOR_PAGO) FROM VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P");
        lines << QStringLiteral("             JOIN VELKA_FIN.TRANSACAO_TITULO_PAGAR X ON X.SEQUENCIAL_TRANSACAO = P.SEQUENCIAL_TRANSACAO");
        lines << QStringLiteral("            WHERE P.SEQUENCIAL_ADIANTAMENTO = TP.SEQUENCIAL_TITULO_PAGAR");
        lines << QStringLiteral("              AND X.DATA <= :DATA_BASE), 0) COMPENSADO,");
        lines << QStringLiteral("       TO_CHAR(TP.DATA_BAIXA, 'DD/MM/YYYY') DATA_TEXTO,");
        lines << QStringLiteral("       SUBSTR(FR.RAZAO_SOCIAL, 1, 40) NOME_CURTO,");
        lines << QStringLiteral("       E.RAZAO_SOCIAL RAZAO_EMPRESA");
        lines << QStringLiteral("  FROM VELKA_FIN.TITULO_PAGAR TP");
        lines << QStringLiteral("  JOIN VELKA_MAT.FORNECEDOR FR ON FR.CODIGO_FORNECEDOR = TP.CODIGO_FORNECEDOR");
        lines << QStringLiteral("  JOIN VELKA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TP.CODIGO_EMPRESA");
        // The parameter stands twice in one line, so the adapter meets repeated names. With 0 the
        // DECODE yields the column itself and the condition compares it with itself; with 7 it
        // keeps company 7.
        lines << QStringLiteral(" WHERE DECODE(:CODIGO_EMPRESA,0,TP.CODIGO_EMPRESA,:CODIGO_EMPRESA) = TP.CODIGO_EMPRESA");
        lines << QStringLiteral("   AND TP.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM VELKA.EMPRESAS_PERMITIDAS)");
        lines << QStringLiteral("   AND ((DECODE(:CODIGO_FORNECEDOR,0,TP.CODIGO_FORNECEDOR,:CODIGO_FORNECEDOR) = TP.CODIGO_FORNECEDOR AND :FILTRA_REDE = 0)");
        lines << QStringLiteral("     OR (TP.CODIGO_FORNECEDOR IN (SELECT F2.CODIGO_FORNECEDOR FROM VELKA_MAT.FORNECEDOR F2");
        lines << QStringLiteral("                                  WHERE F2.CGC = FR.CGC OR F2.CGC_MATRIZ = FR.CGC_MATRIZ) AND :FILTRA_REDE = 1))");
        lines << QStringLiteral("   AND EXISTS (SELECT 1 FROM VELKA_FIN.CUSTO_TITULO_PAGAR C");
        lines << QStringLiteral("               LEFT JOIN VELKA_GER.EMPENHO E2 ON E2.CODIGO_EMPENHO = C.CODIGO_EMPENHO");
        lines << QStringLiteral("                WHERE TP.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR");
        lines << QStringLiteral("                  AND NVL(E2.CODIGO_EMPENHO, 0) = DECODE(:EMPENHO, 0, NVL(E2.CODIGO_EMPENHO, 0), :EMPENHO))");
        lines << QStringLiteral("   AND TP.DATA_BAIXA BETWEEN :DATA_INICIAL AND :DATA_FINAL");
        lines << QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM VELKA_FIN.ADIANTAMENTO_VIAGEM V WHERE V.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)");
        for (int k = 0; k < 20; ++k)
            lines << QStringLiteral("   AND (TP.STATUS <> 'C%1' OR TP.STATUS IS NULL) -- filler condition %1").arg(k);
    }
    lines << QStringLiteral(") TMP GROUP BY TMP.CODIGO_FORNECEDOR, TMP.RAZAO_SOCIAL) TMP2");
    // The section markers sit inside block comments. Read as plain SQL, this line and the next
    // order by TMP2.CODIGO_FORNECEDOR and then TMP2.T_COMPENSADO DESC, while the alphabetical key
    // stays commented out.
    lines << QStringLiteral("ORDER BY /*ORDEM_NUMERICA(I)*/ TMP2.CODIGO_FORNECEDOR,/*ORDEM_NUMERICA(F)*/");
    lines << QStringLiteral("/*ORDEM_ALFABETICA(R) TMP2.RAZAO_SOCIAL, ORDEM_ALFABETICA(R)*/ TMP2.T_COMPENSADO DESC");
    // The separator has to be a line break: the filler lines end in a "--" comment, which would
    // swallow the rest of the statement if the lines were joined with spaces.
    return lines.join(QLatin1Char('\n'));
}

// Resolves the package names the statement calls, as the ERP database would.
class RoutineNames : public EmbeddedSession {
public:
    QString user() const override { return QStringLiteral("BENCH"); }
    std::optional<RoutineInfo> findRoutine(const QString& name) const override
    {
        // This is the one package function that longStatement calls, with two arguments. The
        // comparison ignores case, and other names give an empty result.
        if (name.compare(QLatin1String("VELKA_FIN.VALOR_INDICE"), Qt::CaseInsensitive) == 0)
            return RoutineInfo{QStringLiteral("velka_fin_valor_indice"), 2, false};
        return std::nullopt;
    }
    void setRole(const QString&, const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.sqlite"));
    createData(file);

    // The file is filled before this point, because plainLoop and the engine each open it on their
    // own.
    const DbHandle handle = Engine::instance().openDatabase(QStringLiteral("SQLITE"), {QStringLiteral("SERVER NAME=") + file});
    {
        // The block ends the life of this object before closeDatabase is called on the handle it
        // uses.
        TDatabase db;
        db.setDatabaseName(QStringLiteral("Bench"));
        db.setHandle(handle);

        // Warm the file cache once on each side, then take the best of five.
        long long plainSum = 0, querySum = 0;
        plainLoop(file, plainSum);
        queryLoop(querySum);
        // The start value is larger than a real time, so the first run replaces it.
        double plainMs = 1e300, queryMs = 1e300;
        for (int run = 0; run < 5; ++run) {
            // Clearing both sums makes the printed checksums those of the last run and not a total
            // of several.
            plainSum = querySum = 0;
            // The two loops alternate within a run, so a slow spell of the machine tends to touch
            // both sides and not just one.
            plainMs = std::min(plainMs, plainLoop(file, plainSum));
            queryMs = std::min(queryMs, queryLoop(querySum));
        }
        std::printf("fetch %d rows x 10 columns (thread CPU time, best of five)\n", kRows);
        std::printf("  plain sqlite3 loop : %8.1f ms\n", plainMs);
        std::printf("  TQuery             : %8.1f ms\n", queryMs);
        std::printf("  ratio              : %8.2fx  (checksums %lld / %lld)\n", queryMs / plainMs, plainSum, querySum);
    }
    Engine::instance().closeDatabase(handle);

    const QString text = longStatement();
    RoutineNames routines;
    // The adapter holds a pointer to routines, which is declared first and therefore destroyed
    // after it.
    OracleAdapter adapter(&routines);
    const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    constexpr int kRepeat = 200;
    double start = cpuMs();
    size_t bytes = 0;
    for (int i = 0; i < kRepeat; ++i) {
        try {
            // Adding up the output size uses each result. The text is the same each time, so the
            // total divided by kRepeat is the size of one translation.
            bytes += adapter.translateText(text).statements.front().sql.size();
        } catch (const std::exception& e) {
            std::printf("translation failed: %s\n", e.what());
            return 1;
        }
    }
    const double perTranslation = (cpuMs() - start) / kRepeat;
    // This untimed call comes first so that the timed loop below repeats a text translate has
    // already met.
    adapter.translate(text);
    start = cpuMs();
    for (int i = 0; i < kRepeat * 100; ++i)
        adapter.translate(text);
    // Milliseconds become microseconds before the division: 10 ms over 20,000 calls is 10 * 1000 /
    // 20000 = 0.5 us.
    const double perHit = (cpuMs() - start) * 1e3 / (kRepeat * 100);
    std::printf("translate a %d-line statement (%lld characters, thread CPU time)\n", lines, static_cast<long long>(text.size()));
    std::printf("  uncached           : %8.3f ms per translation (%zu bytes out)\n", perTranslation, bytes / kRepeat);
    std::printf("  cached             : %8.3f us per lookup\n", perHit);
    return 0;
}
