// The access rules of the embedded ERP database, statement by statement, for a
// user without the role, with the role VELKA_USER and for the administrator
// account, through the engine as every program reaches the database. A refused
// statement fails with Oracle's privilege error before it does anything: no row
// changes and no file appears.
#include "ErpTestSupport.h"

#include "erp/AccessRules.h"
#include "erp/DatabaseFolder.h"
#include "erp/Schema.h"
#include "erp/Settings.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velka;
using namespace erptest;

namespace {

const QString insufficient = QStringLiteral("ORA-01031: insufficient privileges");

// The error of running sql (as ExecSQL does), or an empty text.
QString attempt(db::TDatabase& database, const QString& sql)
{
    return errorOf([&] {
        db::TQuery q;
        q.setDatabaseName(database.DatabaseName());
        q.setSql(sql);
        q.ExecSQL();
    });
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

std::unique_ptr<db::TDatabase> connectAs(const erp::TestDatabase& fx, const QString& name, const QString& user,
                                         const QString& password)
{
    auto database = std::make_unique<db::TDatabase>();
    database->setDatabaseName(name);
    database->setDriverName(QStringLiteral("ORACLE"));
    database->setParams(erp::connectionParams(fx.path(), user, password));
    database->Open();
    return database;
}

} // namespace

TEST(AccessRules, StatementsByPrincipal)
{
    erp::TestDatabaseOptions options;
    options.companies = {1, 2, 3};
    erp::TestDatabase fx(options);
    fx.exec("INSERT INTO VELKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Um'), (2, 'Dois'), (3, 'Tres'), (4, 'Quatro');"
            "INSERT INTO VELKA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR) VALUES (1, 1, 10), (2, 4, 20);"
            "INSERT INTO VELKA_FIN.COTACAO_INDICE VALUES (1, '2026-01-01 00:00:00', 1.0);");
    QTemporaryDir elsewhere; // where ATTACH and VACUUM INTO would create their files
    const QString out = elsewhere.path();
    const QString accessFile = QDir(fx.path()).filePath(QLatin1String(erp::AccessFileName));

    auto none = fx.openDatabase(QStringLiteral("access_none"), false);
    auto role = fx.openDatabase(QStringLiteral("access_role"), true);
    const auto& admin = fx.settings().administrator;
    auto administrator = connectAs(fx, QStringLiteral("access_admin"), admin.name, admin.password);

    enum : char { A = 'A', R = 'R' }; // allowed, refused (with ORA-01031)
    struct Case {
        QString sql;
        char none, role, admin;
    };
    const Case cases[] = {
        // Reading: nothing of the ERP schemas before the role, qualified or not.
        {QStringLiteral("SELECT COUNT(*) FROM DUAL"), A, A, A},
        {QStringLiteral("SELECT USER FROM DUAL"), A, A, A},
        {QStringLiteral("SELECT COUNT(*) FROM VELKA_FIN.TITULO_PAGAR"), R, A, A},
        {QStringLiteral("SELECT COUNT(*) FROM TITULO_PAGAR"), R, A, A},
        {QStringLiteral("SELECT RAZAO_SOCIAL FROM EMPRESA WHERE CODIGO_EMPRESA = 1"), R, A, A},
        {QStringLiteral("SELECT COUNT(*) FROM VELKA.EMPRESAS_PERMITIDAS"), R, A, A},
        {QStringLiteral("SELECT COUNT(*) FROM EMPRESAS_PERMITIDAS"), R, A, A},
        {QStringLiteral("SELECT COUNT(*) FROM VELKA.USUARIO_EMPRESA"), R, R, A},
        {QStringLiteral("SELECT COUNT(*) FROM USUARIO_EMPRESA"), R, R, A},
        {QStringLiteral("SELECT CODIGO_EMPRESA FROM VELKA.USUARIO_EMPRESA WHERE USUARIO = USER"), R, R, A},
        {QStringLiteral("SELECT COUNT(*) FROM VELKA.sqlite_master"), R, A, A},
        {QStringLiteral("WITH X AS (SELECT 1 A FROM DUAL) SELECT COUNT(*) FROM X"), A, A, A},
        // Company permissions and other administration data: the administrator only.
        {QStringLiteral("INSERT INTO VELKA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('TESTE', 4)"), R, R, A},
        {QStringLiteral("DELETE FROM VELKA.USUARIO_EMPRESA WHERE CODIGO_EMPRESA = 4"), R, R, A},
        {QStringLiteral("UPDATE VELKA.USUARIO_EMPRESA SET CODIGO_EMPRESA = 4 WHERE CODIGO_EMPRESA = 99"), R, R, A},
        {QStringLiteral("INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('TESTE', 5)"), R, R, A},
        {QStringLiteral("DELETE USUARIO_EMPRESA WHERE CODIGO_EMPRESA = 5"), R, R, A},
        // The tables the system writes, with the privileges it needs; nothing else.
        {QStringLiteral("INSERT INTO VELKA.VELKA_SESSION (NAME, C_VALUE) VALUES ('X', 'Y')"), R, A, A},
        {QStringLiteral("UPDATE VELKA.VELKA_SESSION SET C_VALUE = 'Z' WHERE NAME = 'X'"), R, R, A},
        {QStringLiteral("DELETE VELKA.VELKA_SESSION WHERE NAME = 'X'"), R, A, A},
        {QStringLiteral("INSERT INTO VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO (CHAVE) VALUES (1)"), R, R, A},
        {QStringLiteral("DELETE VELKA_FIS.INCONSISTENCIA_CONTABILIZACAO"), R, A, A},
        {QStringLiteral("DELETE FROM VELKA_FIN.TITULO_PAGAR WHERE 1 = 0"), R, R, A},
        {QStringLiteral("UPDATE VELKA_FIS.EMPRESA SET RAZAO_SOCIAL = RAZAO_SOCIAL WHERE 1 = 0"), R, R, A},
        {QStringLiteral("INSERT INTO VELKA.MENSAGEM_ERRO VALUES (1, 'X', 'Y')"), R, R, A},
        // Package routines: EXECUTE for the role; the session's own settings for everybody.
        {QStringLiteral("SELECT VELKA_FIN.VALOR_INDICE(1, SYSDATE) FROM DUAL"), R, A, A},
        {QStringLiteral("BEGIN VELKA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia; END;"), R, A, A},
        {QStringLiteral("SELECT velka_fis__pkg_inconsistencia_contabil__zera_inconsistencia() FROM DUAL"), R, A, A},
        {QStringLiteral("SELECT VELKA.PKG_VELKA.GET_EMPRESA FROM DUAL"), A, A, A},
        // Schema changes: the administrator only.
        // (a temporary object lives on its own connection: the administrator's stays there)
        {QStringLiteral("CREATE TABLE VELKA.NOVA AS SELECT 1 A FROM DUAL"), R, R, A},
        {QStringLiteral("DROP TABLE VELKA.NOVA"), R, R, A},
        {QStringLiteral("CREATE TEMP TABLE NOVA AS SELECT 1 A FROM DUAL"), R, R, A},
        {QStringLiteral("CREATE TEMP VIEW EMPRESAS_PERMITIDAS AS SELECT 4 CODIGO_EMPRESA FROM DUAL"), R, R, A},
        {QStringLiteral("CREATE INDEX VELKA_FIN.TITULO_VALOR ON TITULO_PAGAR (VALOR)"), R, R, A},
        {QStringLiteral("DROP INDEX VELKA_FIN.TITULO_VALOR"), R, R, A},
        // Never, for anybody: files, storage, pragmas that change things, native pointers.
        {QStringLiteral("ATTACH '%1/anexo.db' AS ANEXO").arg(out), R, R, R},
        {QStringLiteral("ATTACH '%1' AS ACESSO").arg(accessFile), R, R, R},
        {QStringLiteral("DETACH VELKA_FIN"), R, R, R},
        {QStringLiteral("VACUUM VELKA_FIN INTO '%1/copia_fin.db'").arg(out), R, R, R},
        {QStringLiteral("VACUUM VELKA INTO '%1/copia.db'").arg(out), R, R, R},
        {QStringLiteral("VACUUM"), R, R, R},
        {QStringLiteral("PRAGMA writable_schema = ON"), R, R, R},
        {QStringLiteral("PRAGMA VELKA.user_version = 7"), R, R, R},
        {QStringLiteral("PRAGMA temp_store_directory = '%1'").arg(out), R, R, R},
        {QStringLiteral("PRAGMA case_sensitive_like = OFF"), R, R, R},
        {QStringLiteral("PRAGMA table_info(USUARIO_EMPRESA)"), R, R, R},
        {QStringLiteral("PRAGMA user_version"), A, A, A},
        {QStringLiteral("SELECT name FROM pragma_table_info('USUARIO_EMPRESA')"), R, R, R},
        {QStringLiteral("SELECT COUNT(*) FROM pragma_database_list"), R, R, R},
        {QStringLiteral("SELECT COUNT(*) FROM dbstat"), R, R, R},
        {QStringLiteral("SELECT COUNT(*) FROM dbstat('VELKA')"), R, R, R},
        {QStringLiteral("SELECT hex(fts3_tokenizer('simple')) FROM DUAL"), R, R, R},
        {QStringLiteral("SELECT load_extension('%1/x.so') FROM DUAL").arg(out), R, R, R},
    };

    const QString permitted = QStringLiteral("SELECT COUNT(*) FROM VELKA.EMPRESAS_PERMITIDAS");
    const QStringList filesBefore = filesIn(fx.path());
    struct Principal {
        const char* name;
        db::TDatabase* database;
        char Case::*expected;
    };
    const Principal principals[] = {{"no role", none.get(), &Case::none},
                                    {"role", role.get(), &Case::role},
                                    {"administrator", administrator.get(), &Case::admin}};
    for (const Case& c : cases) {
        for (const Principal& p : principals) {
            SCOPED_TRACE(p.name + std::string(": ") + c.sql.toStdString());
            const QString error = attempt(*p.database, c.sql);
            if (c.*p.expected == A) {
                EXPECT_EQ(error.toStdString(), "");
            } else {
                EXPECT_EQ(error.toStdString(), insufficient.toStdString());
                EXPECT_EQ(filesIn(out), QStringList());
                EXPECT_EQ(filesIn(fx.path()), filesBefore);
            }
        }
    }
    // What the refused statements would have changed is unchanged: the role still sees its
    // three companies, the company of another user stays out of reach.
    EXPECT_EQ(engineScalar(*role, permitted).toInt(), 3);
    EXPECT_EQ(engineScalar(*role, QStringLiteral("SELECT COUNT(*) FROM VELKA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = 4")).toInt(), 0);
    EXPECT_EQ(engineScalar(*administrator, QStringLiteral("SELECT COUNT(*) FROM VELKA.USUARIO_EMPRESA")).toInt(), 3);
    EXPECT_EQ(engineScalar(*role, QStringLiteral("SELECT COUNT(*) FROM VELKA_FIN.TITULO_PAGAR")).toInt(), 2);

    // A block with a refused statement does nothing at all, not even what comes before it.
    engineExec(*role, QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(1); END;"));
    EXPECT_EQ(attempt(*role, QStringLiteral("BEGIN VELKA.PKG_VELKA.SET_EMPRESA(4); DELETE VELKA.VELKA_SESSION;"
                                            " DELETE FROM VELKA_FIN.TITULO_PAGAR; END;")),
              insufficient);
    EXPECT_EQ(engineScalar(*role, QStringLiteral("SELECT VELKA.PKG_VELKA.GET_EMPRESA FROM DUAL")).toInt(), 1);
}

// SQLite names the reads a view makes after the name in the FROM clause; a table of the
// statement's own by that name (a common table expression), a subquery or an alias
// named like the view must not pass for it. Each statement reaches every user's company
// permissions; none may run for the role, whatever the names.
TEST(AccessRules, ProtectedTablesThroughNamesOfTheStatementsOwn)
{
    erp::TestDatabaseOptions options;
    options.companies = {1, 2};
    options.moreUsers = {{QStringLiteral("outro"), QString(), {3, 4}}};
    erp::TestDatabase fx(options);
    auto role = fx.openDatabase(QStringLiteral("names_role"), true);
    const auto& admin = fx.settings().administrator;
    auto administrator = connectAs(fx, QStringLiteral("names_admin"), admin.name, admin.password);

    const QString all = QStringLiteral("SELECT USUARIO, CODIGO_EMPRESA FROM VELKA.USUARIO_EMPRESA");
    const QString refused[] = {
        QStringLiteral("WITH EMPRESAS_PERMITIDAS AS (%1) SELECT COUNT(*) FROM EMPRESAS_PERMITIDAS").arg(all),
        QStringLiteral("with empresas_permitidas as (%1) select count(*) from empresas_permitidas").arg(all.toLower()),
        QStringLiteral("WITH \"EMPRESAS_PERMITIDAS\" AS (%1) SELECT COUNT(*) FROM \"EMPRESAS_PERMITIDAS\"").arg(all),
        QStringLiteral("WITH EMPRESAS_PERMITIDAS /* the view */ (U, C) AS (%1) SELECT COUNT(*) FROM EMPRESAS_PERMITIDAS").arg(all),
        QStringLiteral("WITH X AS (SELECT 1 A FROM DUAL), EMPRESAS_PERMITIDAS AS (%1) "
                       "SELECT COUNT(*) FROM X, EMPRESAS_PERMITIDAS").arg(all),
        // beside the real view, whose reads carry the same name
        QStringLiteral("WITH EMPRESAS_PERMITIDAS AS (%1) SELECT COUNT(*) FROM EMPRESAS_PERMITIDAS E, "
                       "VELKA.EMPRESAS_PERMITIDAS V").arg(all),
        QStringLiteral("SELECT COUNT(*) FROM (WITH EMPRESAS_PERMITIDAS AS (%1) SELECT * FROM EMPRESAS_PERMITIDAS)").arg(all),
        QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE 4 IN (WITH EMPRESAS_PERMITIDAS AS (%1) "
                       "SELECT CODIGO_EMPRESA FROM EMPRESAS_PERMITIDAS)").arg(all),
        QStringLiteral("SELECT COUNT(*) FROM (%1) EMPRESAS_PERMITIDAS").arg(all),
        QStringLiteral("SELECT COUNT(*) FROM VELKA.EMPRESAS_PERMITIDAS P, (%1) EMPRESAS_PERMITIDAS").arg(all),
        QStringLiteral("SELECT COUNT(*) FROM VELKA.USUARIO_EMPRESA EMPRESAS_PERMITIDAS"),
        QStringLiteral("SELECT (SELECT COUNT(*) FROM VELKA.USUARIO_EMPRESA) FROM VELKA.EMPRESAS_PERMITIDAS"),
        QStringLiteral("CREATE TEMP VIEW MINHAS AS %1").arg(all),
    };
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(attempt(*role, sql).toStdString(), insufficient.toStdString());
    }
    // The administrator reads the table by any name: the statements themselves are sound.
    for (const QString& sql : refused) {
        if (sql.startsWith(QLatin1String("CREATE")))
            continue;
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(attempt(*administrator, sql).toStdString(), "");
    }

    // The view itself, by any name of the statement's own, gives the user's companies only.
    const QString own[] = {
        QStringLiteral("WITH X AS (SELECT CODIGO_EMPRESA FROM VELKA.EMPRESAS_PERMITIDAS) SELECT COUNT(*) FROM X"),
        QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM EMPRESAS_PERMITIDAS) P"),
        QStringLiteral("SELECT COUNT(*) FROM VELKA.EMPRESAS_PERMITIDAS USUARIO_EMPRESA"),
    };
    for (const QString& sql : own) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(engineScalar(*role, sql).toInt(), 2);
    }
}

// The administrator's password lives in a section of its own of the settings file;
// the reading the report programs use does not take it.
TEST(AccessRules, AdministratorAccountIsApartFromTheProgramsSettings)
{
    erp::TestDatabase fx;
    const erp::AccessUser admin = erp::readAdministratorSettings(fx.path());
    EXPECT_EQ(admin.name, QLatin1String(erp::AdministratorName));
    EXPECT_EQ(admin.password, fx.settings().administrator.password);
    const erp::ConnectionSettings programs = erp::readSettingsFile(fx.path());
    EXPECT_TRUE(programs.administrator.name.isEmpty());
    EXPECT_TRUE(programs.administrator.password.isEmpty());
    for (const auto& other : programs.otherUsers)
        EXPECT_NE(other.name, admin.name);

    // The administrator is no holder of the role.
    auto database = connectAs(fx, QStringLiteral("access_admin_role"), admin.name, admin.password);
    EXPECT_EQ(errorOf([&] { erp::enableRole(*database, fx.settings().role, fx.settings().rolePassword); }),
              QStringLiteral("ORA-01924: role 'VELKA_USER' not granted or does not exist"));
}

TEST(AccessRules, PrivilegesFileIsReadAsGranted)
{
    const auto& p = erp::ObjectPrivileges::role();
    EXPECT_TRUE(p.granted(QStringLiteral("velka"), QStringLiteral("velka_session"), "INSERT", true));
    EXPECT_FALSE(p.granted(QStringLiteral("VELKA"), QStringLiteral("VELKA_SESSION"), "INSERT", false));
    EXPECT_FALSE(p.granted(QStringLiteral("VELKA"), QStringLiteral("VELKA_SESSION"), "UPDATE", true));
    EXPECT_FALSE(p.granted(QStringLiteral("VELKA"), QStringLiteral("USUARIO_EMPRESA"), "SELECT", true));
    EXPECT_TRUE(p.granted(QStringLiteral("VELKA"), QStringLiteral("PKG_VELKA"), "EXECUTE", false));

    // Every schema object but the administration table is readable with the role.
    for (const auto& schema : erp::schemaDefinitions()) {
        const QRegularExpression object(QStringLiteral("CREATE (TABLE|VIEW) (\\w+)"));
        for (auto it = object.globalMatch(QString::fromUtf8(schema.sql)); it.hasNext();) {
            const QString name = it.next().captured(2);
            EXPECT_EQ(p.granted(schema.name, name, "SELECT", true), name != QLatin1String("USUARIO_EMPRESA"))
                << schema.name.toStdString() << '.' << name.toStdString();
        }
    }
    EXPECT_THROW(erp::ObjectPrivileges::parse(QStringLiteral("GRANT ALL ON X TO SCOTT;")), db::EDatabaseError);
}
