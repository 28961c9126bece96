#include "ErpTestSupport.h"

#include "erp/tools/SqlConsole.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#  define VELKA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define VELKA_ADDRESS_SANITIZER 1
#  endif
#endif

using namespace velka;

TEST(SqlConsole, ParameterValuesAreTyped)
{
    struct Case {
        const char* text;
        QVariant expected;
    };
    const Case cases[] = {
        {"12", qint64(12)},
        {"-3", qint64(-3)},
        {"12.5", 12.5},
        {"2026-01-31", QDate(2026, 1, 31)},
        {"31/01/2026", QDate(2026, 1, 31)},
        {"31/01/2026 10:20:30", QDateTime(QDate(2026, 1, 31), QTime(10, 20, 30))},
        {"NULL", QVariant()},
        {"'12'", QStringLiteral("12")},
        {"S", QStringLiteral("S")},
        {"31/02/2026", QStringLiteral("31/02/2026")},
        {"12,5", QStringLiteral("12,5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant v = erp::typedParamValue(QString::fromLatin1(c.text));
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
    }
}

TEST(SqlConsole, RunsStatementsAndReportsErrors)
{
    erp::TestDatabase fx;
    fx.exec("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa, Beta \"AB\"'), (2, 'Gama');"
            "INSERT INTO VELKA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, DATA_BAIXA, VALOR)"
            " VALUES (1, 1, '2026-01-31 00:00:00', 10.5), (2, 2, '2026-02-01 00:00:00', 3);");
    auto run = [&](QStringList args, QString* out, QString* err) {
        QString o, e;
        QTextStream os(&o), es(&e);
        const int status = erp::runSqlConsole(QStringList{QStringLiteral("--db"), fx.path()} + args, os, es);
        os.flush();
        es.flush();
        *out = o;
        *err = e;
        return status;
    };
    QString out, err;

    // Aligned table with the settings file's connection and role; a typed date parameter.
    EXPECT_EQ(run({QStringLiteral("--param"), QStringLiteral("d=31/01/2026"), QStringLiteral("-e"),
                   QStringLiteral("select codigo_empresa, valor from velka_fin.titulo_pagar where data_baixa >= :d "
                                  "order by codigo_empresa;")},
                  &out, &err),
              0)
        << qPrintable(err);
    EXPECT_EQ(out, QStringLiteral("CODIGO_EMPRESA | VALOR\n"
                                  "---------------+------\n"
                                  "             1 |  10.5\n"
                                  "             2 |     3\n"));

    // CSV with quoting; the session's company is the settings file's default company.
    EXPECT_EQ(run({QStringLiteral("--csv"), QStringLiteral("-e"),
                   QStringLiteral("select razao_social, VELKA.PKG_VELKA.Get_Empresa EMPRESA from velka_fis.empresa "
                                  "where codigo_empresa = 1")},
                  &out, &err),
              0)
        << qPrintable(err);
    EXPECT_EQ(out, QStringLiteral("RAZAO_SOCIAL,EMPRESA\n\"Alfa, Beta \"\"AB\"\"\",1\n"));

    // A statement file and a block; a database error goes to the error stream with a non-zero status.
    const QString file = fx.path() + QStringLiteral("/update.sql");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BEGIN\n  DELETE VELKA_FIN.TITULO_PAGAR WHERE CODIGO_EMPRESA = :e;\nEND;\n/\n");
    f.close();
    // The role may not change the payable titles; the administrator account may.
    EXPECT_EQ(run({QStringLiteral("--param"), QStringLiteral("e=2"), file}, &out, &err), 1);
    EXPECT_EQ(err.trimmed(), QStringLiteral("ORA-01031: insufficient privileges"));
    EXPECT_EQ(run({QStringLiteral("--admin"), QStringLiteral("--param"), QStringLiteral("e=2"), file}, &out, &err), 0)
        << qPrintable(err);
    EXPECT_EQ(run({QStringLiteral("-e"), QStringLiteral("select count(*) n from velka_fin.titulo_pagar")}, &out, &err), 0);
    EXPECT_TRUE(out.endsWith(QStringLiteral("1\n"))) << qPrintable(out);

    EXPECT_EQ(run({QStringLiteral("-e"), QStringLiteral("select x from velka_fin.nao_existe")}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("nao_existe"), Qt::CaseInsensitive)) << qPrintable(err);
    EXPECT_TRUE(out.isEmpty());

    // Explicit credentials: a wrong password fails as Oracle does.
    const QString pw = fx.path() + QStringLiteral("/pw.txt");
    QFile p(pw);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write("errada\n");
    p.close();
    EXPECT_EQ(run({QStringLiteral("--user"), fx.settings().user, QStringLiteral("--password-file"), pw,
                   QStringLiteral("-e"), QStringLiteral("select 1 from dual")},
                  &out, &err),
              1);
    EXPECT_EQ(err.trimmed(), QStringLiteral("ORA-01017: invalid username/password; logon denied"));

    // Usage errors.
    EXPECT_EQ(run({QStringLiteral("-e"), QStringLiteral("select :x from dual"), QStringLiteral("--param"),
                   QStringLiteral("y=1")},
                  &out, &err),
              2);
    EXPECT_EQ(run({}, &out, &err), 2);
    EXPECT_EQ(run({QStringLiteral("--server"), QStringLiteral("host=127.0.0.1 dbname=erp password=segredo"),
                   QStringLiteral("-e"), QStringLiteral("select 1 from dual")},
                  &out, &err),
              2);
    EXPECT_TRUE(err.contains(QStringLiteral("never goes on a command line"))) << qPrintable(err);
    EXPECT_FALSE(err.contains(QStringLiteral("segredo")));
    EXPECT_EQ(run({QStringLiteral("--user"), QStringLiteral("X"), QStringLiteral("--password-file"), pw,
                   QStringLiteral("--admin"), QStringLiteral("-e"), QStringLiteral("select 1 from dual")},
                  &out, &err),
              2);

    // --help lists the options and the exit statuses.
    {
        out.clear();
        QTextStream os(&out), es(&err);
        EXPECT_EQ(erp::runSqlConsole({QStringLiteral("--help")}, os, es), 0);
    }
    for (const char* text : {"--db DIR", "--server ADDRESS", "--admin", "--param NAME=VALUE", "--timeout SECONDS", "--csv", "-e TEXT",
             "Exit status: 0"})
        EXPECT_TRUE(out.contains(QLatin1String(text))) << text;

    // --timeout stops a statement that runs longer; a bad value is a usage error.
    EXPECT_EQ(run({QStringLiteral("--timeout"), QStringLiteral("0.3"), QStringLiteral("-e"),
                   QStringLiteral("WITH R (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N + 1 FROM R) SELECT COUNT(*) FROM R")}, // endless
                  &out, &err),
              1);
    EXPECT_TRUE(err.startsWith(QStringLiteral("ORA-01013"))) << qPrintable(err);
    EXPECT_EQ(run({QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("-e"), QStringLiteral("SELECT 1 A FROM DUAL")},
                  &out, &err),
              0)
        << qPrintable(err);
    for (const char* bad : {"0", "-1", "x"}) {
        EXPECT_EQ(run({QStringLiteral("--timeout"), QString::fromLatin1(bad), QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL")},
                      &out, &err),
                  2)
            << bad;
    }

    // A statement ending in a comment runs as stored.
    EXPECT_EQ(run({QStringLiteral("-e"), QStringLiteral("SELECT 1 A FROM DUAL /* x */")}, &out, &err), 0) << qPrintable(err);
    EXPECT_TRUE(out.endsWith(QStringLiteral("1\n"))) << qPrintable(out);
}

// Only an SQL*Plus terminator is taken off the end of the text; anything else
// (comments, slashes inside comments or strings, a block's END;) stays.
TEST(SqlConsole, TakesOffOnlyTheSqlPlusTerminator)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"},
        {"SELECT 1 FROM DUAL;", "SELECT 1 FROM DUAL"},
        {"SELECT 1 FROM DUAL; -- done\n", "SELECT 1 FROM DUAL -- done\n"},
        {"SELECT 1 FROM DUAL\n/\n", "SELECT 1 FROM DUAL\n"},
        {"SELECT 1 FROM DUAL;\n  /  \n\n", "SELECT 1 FROM DUAL\n"},
        {"SELECT 1 A FROM DUAL /* x */", "SELECT 1 A FROM DUAL /* x */"},
        {"SELECT 1 A FROM DUAL /* x */\n/", "SELECT 1 A FROM DUAL /* x */\n"},
        {"SELECT 4 / 2 FROM DUAL /", "SELECT 4 / 2 FROM DUAL /"},
        {"SELECT ';' FROM DUAL", "SELECT ';' FROM DUAL"},
        {"SELECT 1 FROM DUAL -- ;", "SELECT 1 FROM DUAL -- ;"},
        {"SELECT 1 FROM DUAL;;", "SELECT 1 FROM DUAL;"},
        {"BEGIN NULL; END;", "BEGIN NULL; END;"},
        {"/* setup */ BEGIN NULL; END;\n/\n", "/* setup */ BEGIN NULL; END;\n"},
        {"SELECT '/* open", "SELECT '/* open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(erp::statementText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
    }
}

// The report's synthetic statement ends in a comment (its ordering sections): it runs
// through the console as the window runs it, one of the two orders switched off.
TEST(SqlConsole, RunsTheReportsStoredStatementAsTheWindowDoes)
{
    erp::TestDatabase fx;
    fx.exec("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')");
    QFile stored(QStringLiteral(VELKA_SOURCE_DIR "/reports/Q_RelatorioSintetico.sql"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(stored.readAll())
                             .replace(QLatin1String("/*ORDEM_ALFABETICA(I)*/"), QLatin1String("/*ORDEM_ALFABETICA(R)"))
                             .replace(QLatin1String("/*ORDEM_ALFABETICA(F)*/"), QLatin1String("ORDEM_ALFABETICA(R)*/"));
    ASSERT_TRUE(text.trimmed().endsWith(QLatin1String("*/")));
    EXPECT_EQ(erp::statementText(text), text);
    const QString file = fx.path() + QStringLiteral("/sintetico.sql");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();

    QString out, err;
    QTextStream os(&out), es(&err);
    QStringList args{QStringLiteral("--db"), fx.path(), QStringLiteral("--csv")};
    for (const char* p : {"CODIGO_EMPRESA=0", "CODIGO_FORNECEDOR=0", "EMPENHO=0", "FILTRA_REDE=0", "PENDENTE=1",
                          "COMPENSADO=1", "DATA_INICIAL=2024-03-01", "DATA_FINAL=2024-03-31", "DATA_BASE=2024-04-30"})
        args << QStringLiteral("--param") << QString::fromLatin1(p);
    args << file;
    EXPECT_EQ(erp::runSqlConsole(args, os, es), 0) << err.toStdString();
}

// Out of memory inside a SQL function is the statement's error, not an abort: the
// console runs in a child under an address-space limit and ends with status 1.
TEST(SqlConsole, OutOfMemoryInAFunctionIsAnError)
{
#if defined(VELKA_ADDRESS_SANITIZER)
    GTEST_SKIP() << "an address-space limit leaves the sanitizer no room";
#else
    erp::TestDatabase fx;
    const QStringList args{QStringLiteral("--db"), fx.path(), QStringLiteral("-e"),
                           QStringLiteral("SELECT SUBSTR(zeroblob(60000000), 1, 10) FROM DUAL")};
    fx.connectionParams(); // the folder complete before the child starts

    const erptest::ChildRun run = erptest::runInChild([&](QByteArray& text) {
        // Room for what the process holds, the 60 MB blob (under the engine's cap on one
        // value) and its copy as text, not for the 120 MB string SUBSTR reads it into
        // (the functions that return a text that long refuse it before reading it).
        QFile status(QStringLiteral("/proc/self/status"));
        qint64 heldKiB = 0;
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    heldKiB = line.mid(7).trimmed().split(' ').value(0).toLongLong();
            }
        }
        const rlim_t limit = rlim_t(heldKiB + 150 * 1024) * 1024;
        const rlimit as{limit, limit};
        ::setrlimit(RLIMIT_AS, &as);
        QString o, e;
        QTextStream os(&o), es(&e);
        const int code = erp::runSqlConsole(args, os, es);
        es.flush();
        text = e.toUtf8();
        return code;
    });
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    EXPECT_EQ(run.status, 1) << run.text.toStdString();
    EXPECT_TRUE(run.text.contains("out of memory")) << run.text.toStdString();
#endif
}
