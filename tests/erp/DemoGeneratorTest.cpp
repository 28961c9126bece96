/*
 * Generates small demo databases in temporary folders and checks that the seed decides their
 * content, that the data holds the cases listed in a table of queries, and that a failed write is
 * reported and leaves nothing behind. The tests share one set of options in which only the seed
 * varies. The data test takes the passwords from the generated settings file, logs on and enables
 * the role, and only then queries the SQLite handle directly, so its SQL uses SQLite's dialect and
 * dates as text.
 */
#include "ErpTestSupport.h"

#include "erp/ContentHash.h"
#include "erp/DatabaseFolder.h"
#include "erp/DemoGenerator.h"
#include "erp/Schema.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

using namespace velka;

namespace {

erp::DemoOptions smallDemo(quint64 seed)
{
    erp::DemoOptions o;
    // The data test expects this number twice: in the generator's summary and as the count of
    // titles with ORIGEM 'A'.
    o.advances = 400;
    o.seed = seed;
    // Fixed, because the data test spells out dates that depend on it: '2026-12-15' for payments
    // on the day itself and '2026-01-01' as the limit for the year before. Change it and those
    // queries have to follow.
    o.referenceDate = QDate(2026, 12, 15);
    o.hashIterations = 1000;
    return o;
}

} // namespace

TEST(DemoGenerator, SameSeedSameContentOtherSeedOtherContent)
{
    QTemporaryDir root;
    // QTemporaryDir creates only the root; a, b and c are paths that do not exist until the
    // generator makes them.
    const QString a = root.filePath(QStringLiteral("a"));
    const QString b = root.filePath(QStringLiteral("b"));
    const QString c = root.filePath(QStringLiteral("c"));
    erp::generateDemoDatabase(a, smallDemo(42));
    erp::generateDemoDatabase(b, smallDemo(42));
    erp::generateDemoDatabase(c, smallDemo(43));
    // The two settings files hold different passwords, as checked below, so equal hashes also
    // require that contentHash leaves those passwords out.
    EXPECT_EQ(erp::contentHash(a), erp::contentHash(b));
    EXPECT_NE(erp::contentHash(a), erp::contentHash(c));

    // Passwords are never derived from the seed.
    EXPECT_NE(erp::readSettingsFile(a).password, erp::readSettingsFile(b).password);
    EXPECT_NE(erp::readSettingsFile(a).rolePassword, erp::readSettingsFile(b).rolePassword);

    // A second run into a folder that holds a database is refused.
    EXPECT_THROW(erp::generateDemoDatabase(a, smallDemo(42)), Exception);
}

TEST(DemoGenerator, DataCoversWhatTheReportDistinguishes)
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("demo"));
    const auto summary = erp::generateDemoDatabase(dir, smallDemo(7));
    EXPECT_EQ(summary.advances, 400);
    EXPECT_TRUE(erp::isDatabaseFolder(dir));

    const erp::ConnectionSettings settings = erp::readSettingsFile(dir);
    QFile ini(erp::settingsFilePath(dir));
    // The settings file holds the passwords of the user and the role, so the read bits of group
    // and others must both be clear. The mask drops the other bits before the comparison.
    EXPECT_EQ(ini.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The demo user logs on with the settings file's passwords.
    auto c = erp::openDirect(erp::connectionParams(dir, settings.user, settings.password));
    // Has to come before the first count, since the tables are read with the role's privileges.
    c.session->setRole(settings.role, settings.rolePassword);
    // A borrowed handle: c owns the connection and has to stay alive as long as count is used.
    sqlite3* db = c.db.get();
    // A statement that fails is recorded with its text and error, and the test goes on to the next
    // one. ASSERT macros cannot be used here, because they return without a value and this lambda
    // returns a number.
    auto count = [db](const char* sql) {
        const auto o = erptest::sqlite(db, QString::fromLatin1(sql));
        EXPECT_FALSE(o.failed) << sql << ": " << qPrintable(o.error);
        return o.value.toLongLong();
    };

    struct Present {
        const char* what;
        const char* sql;
    };
    // Amounts are compared with a cent of tolerance. A reimbursement of 100.00 is open in part
    // from 0.01 to 99.99, so one untouched or fully paid is not counted. An advance of 100.00 with
    // 60.00 paid is partly settled, as 100.00 > 60.01; one without instalments has a NULL sum,
    // which makes the comparison NULL and leaves the row out.
    const Present present[] = {
        {"settled by entry-invoice instalments",
         "SELECT count(DISTINCT VN.SEQUENCIAL_TITULO_PAGAR) FROM VELKA_MAT.VENCIMENTOS_NOTA VN"
         " JOIN VELKA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR WHERE TP.ORIGEM = 'A'"},
        {"settled by titles paid with the advance",
         "SELECT count(DISTINCT SEQUENCIAL_TITULO_ADIANTAMENTO) FROM VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO"},
        {"settled by an occurrence",
         "SELECT count(*) FROM VELKA_FIN.HISTORICO_OCORRENCIA HO JOIN VELKA_FIN.TITULO_PAGAR TP"
         " ON TP.SEQUENCIAL_TITULO_PAGAR = HO.SEQUENCIAL_TITULO_PAGAR JOIN VELKA_FIN.PARAMETROS PR"
         " ON PR.CODIGO_EMPRESA = TP.CODIGO_EMPRESA AND PR.OCORRENCIA_ADIANTAMENTO = HO.ID_OCORRENCIA_PAGAR"},
        {"a single linked invoice",
         "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR TP WHERE TP.ORIGEM = 'A' AND TP.SEQUENCIAL_NOTA_ENTRADA IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM VELKA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)"},
        {"reimbursed", "SELECT count(*) FROM VELKA_FIN.ADIANTAMENTO_RESARCIMENTO"},
        {"reimbursement open in part",
         "SELECT count(*) FROM VELKA_FIN.TITULO_RECEBER TR WHERE velka_fin__pkg_titulo_receber__valor_aberto("
         "TR.SEQUENCIAL_TITULO_RECEBER, '2027-12-31') BETWEEN 0.01 AND TR.VALOR - 0.01"},
        {"no document at all",
         "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR TP WHERE TP.ORIGEM = 'A' AND TP.SEQUENCIAL_NOTA_ENTRADA IS NULL"
         " AND NOT EXISTS (SELECT 1 FROM VELKA_MAT.VENCIMENTOS_NOTA X WHERE X.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)"
         " AND NOT EXISTS (SELECT 1 FROM VELKA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO X WHERE X.SEQUENCIAL_TITULO_ADIANTAMENTO = TP.SEQUENCIAL_TITULO_PAGAR)"
         " AND NOT EXISTS (SELECT 1 FROM VELKA_FIN.HISTORICO_OCORRENCIA X WHERE X.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)"
         " AND NOT EXISTS (SELECT 1 FROM VELKA_FIN.ADIANTAMENTO_FORNECEDOR AF JOIN VELKA_FIN.ADIANTAMENTO_RESARCIMENTO AR"
         "   ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR WHERE AF.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)"},
        {"fully settled to the cent by instalments",
         "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR TP WHERE TP.ORIGEM = 'A' AND round(TP.VALOR, 2) ="
         " (SELECT round(sum(VALOR_PAGO), 2) FROM VELKA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)"},
        {"partly settled by instalments",
         "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR TP WHERE TP.ORIGEM = 'A' AND TP.VALOR >"
         " (SELECT sum(VALOR_PAGO) + 0.01 FROM VELKA_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)"},
        {"paid on the reference date", "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND DATA_BAIXA = '2026-12-15 00:00:00'"},
        {"paid the year before", "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND DATA_BAIXA < '2026-01-01'"},
        {"travel advances", "SELECT count(*) FROM VELKA_VEN.ADIANTAMENTO_VIAGEM"},
        {"advances without cost allocation",
         "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR TP WHERE TP.ORIGEM = 'A' AND NOT EXISTS"
         " (SELECT 1 FROM VELKA_FIN.CUSTO_TITULO_PAGAR C WHERE C.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR)"},
        {"rejected advances", "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND SITUACAO_APROVACAO = 'R'"},
        {"foreign advances with a closing rate",
         "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND CODIGO_INDICE <> 1 AND VALOR_FECHAMENTO_CAMBIO > 0"},
        {"foreign advances converted by quotation",
         "SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A' AND CODIGO_INDICE <> 1 AND VALOR_FECHAMENTO_CAMBIO = 0"},
        {"suppliers sharing a CGC",
         "SELECT count(*) FROM (SELECT CGC FROM VELKA_MAT.FORNECEDOR WHERE CGC IS NOT NULL GROUP BY CGC HAVING count(*) > 1)"},
        {"networks sharing a CGC_MATRIZ",
         "SELECT count(*) FROM (SELECT CGC_MATRIZ FROM VELKA_MAT.FORNECEDOR WHERE CGC_MATRIZ IS NOT NULL"
         " GROUP BY CGC_MATRIZ HAVING count(*) > 1)"},
        {"suppliers with neither tax id", "SELECT count(*) FROM VELKA_MAT.FORNECEDOR WHERE CGC IS NULL AND CGC_MATRIZ IS NULL"},
        {"inactive accounts", "SELECT count(*) FROM VELKA_GER.EMPENHO WHERE ATIVO = 0"},
        {"accounts not enabled for finance", "SELECT count(*) FROM VELKA_GER.EMPENHO WHERE TIPO_EMPENHO_FINANCEIRO = 0"},
        {"error-message entries", "SELECT count(*) FROM VELKA.MENSAGEM_ERRO"},
        {"companies the demo user may see", "SELECT count(*) FROM VELKA.EMPRESAS_PERMITIDAS"},
    };
    // One row is enough for each case, and the label tells which case is absent when a count is 0.
    for (const auto& p : present)
        EXPECT_GT(count(p.sql), 0) << p.what;

    // From here on the counts are exact, and the supplier count ties the returned summary to the
    // rows really stored.
    EXPECT_EQ(count("SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR WHERE ORIGEM = 'A'"), 400);
    EXPECT_EQ(count("SELECT count(*) FROM VELKA.CONFIG_VELKA"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM VELKA_MAT.FORNECEDOR"), summary.suppliers);
    // The report reads every settlement occurrence's complement as day/month/year: one bad
    // text would make the whole report fail.
    EXPECT_EQ(count("SELECT count(*) FROM VELKA_FIN.HISTORICO_OCORRENCIA HO JOIN VELKA_FIN.PARAMETROS PR"
                    " ON PR.OCORRENCIA_ADIANTAMENTO = HO.ID_OCORRENCIA_PAGAR"
                    " WHERE replace(HO.COMPLEMENTO, '.', '') NOT GLOB '[0-3][0-9]/[01][0-9]/20[0-9][0-9]'"),
              0);
    // Every foreign title finds a quotation on its issue date.
    EXPECT_EQ(count("SELECT count(*) FROM VELKA_FIN.TITULO_PAGAR WHERE CODIGO_INDICE <> 1"
                    " AND velka_fin__valor_indice(CODIGO_INDICE, DATA_EMISSAO) IS NULL"),
              0);

    // Company logos are bitmaps the report header can load; one company has none.
    const auto logo = erptest::sqlite(db, QStringLiteral("SELECT LOGOTIPO FROM VELKA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));
    QImage image;
    EXPECT_TRUE(image.loadFromData(logo.value.toByteArray(), "BMP"));
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(count("SELECT count(*) FROM VELKA_FIS.EMPRESA WHERE LOGOTIPO IS NULL"), 1);
}

// A file size limit stops the generator with the system's reason, and the folder
// it was building goes away.
TEST(DemoGenerator, FileSizeLimitIsNamed)
{
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("db"));
    // The limit and the signal action belong to the whole process, so both are saved here and put
    // back below; otherwise later tests in the same run would inherit them.
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
    // EFBIG, which the generator can report as an error.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers only the soft limit, to 65,536 bytes. The hard limit keeps its value, because a
    // process without privileges could not raise it again afterwards.
    const rlimit small{64 * 1024, before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // errorOf turns the exception into text, so control reaches the two restoring calls. Nothing
    // between here and them may leave the test early.
    const QString message = erptest::errorOf([&] {
        erp::buildDatabaseFolder(dir, [](const QString& folder) { erp::generateDemoDatabase(folder, smallDemo(42)); });
    });
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Restored after the limit is lifted, so that no write can meet the small limit while the
    // signal is deadly again.
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(message.contains(QLatin1String("File too large"))) << message.toStdString();
    // Lists the parent folder, hidden entries included, so a partial database left under another
    // name would show up too. Without NoDotAndDotDot the list would always contain "." and "..".
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}
