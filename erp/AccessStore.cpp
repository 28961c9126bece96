/*
 * Creates and checks the access file, an SQLite database of users, roles, grants and
 * administrators. createAccessFile fills a new file in one transaction; logon reads it over a
 * connection opened for that call alone. The two meet only in the stored rows: names pass through
 * normalName on both sides, and each hash row carries its own salt and iteration count, so it can
 * be checked whatever count later files are given.
 */
#include "erp/AccessStore.h"

#include "erp/Schema.h"
#include "erp/Sqlite.h"

#include <QDir>
#include <QFileInfo>

namespace velka::erp {

namespace {

// The tables refer to each other by name without foreign keys, so a grant finds its user only when
// both names were stored in the same normalised form. SQLite does not enforce the length in
// VARCHAR2(30).
const char accessSchema[] = R"(
CREATE TABLE USUARIO (
    NOME      VARCHAR2(30) PRIMARY KEY,
    SALT      BLOB NOT NULL,
    CHAVE     BLOB NOT NULL,
    ITERACOES INTEGER NOT NULL
);
CREATE TABLE PAPEL (
    NOME      VARCHAR2(30) PRIMARY KEY,
    SALT      BLOB NOT NULL,
    CHAVE     BLOB NOT NULL,
    ITERACOES INTEGER NOT NULL
);
CREATE TABLE PAPEL_USUARIO (
    NOME_PAPEL   VARCHAR2(30) NOT NULL,
    NOME_USUARIO VARCHAR2(30) NOT NULL,
    PRIMARY KEY (NOME_PAPEL, NOME_USUARIO)
);
CREATE TABLE ADMINISTRADOR (
    NOME_USUARIO VARCHAR2(30) PRIMARY KEY
);
)";

const QString logonDenied = QStringLiteral("ORA-01017: invalid username/password; logon denied");

// " ana " and "ANA" both become "ANA" and so mean one account; the primary keys refuse a second
// row for it.
QString normalName(const QString& name)
{
    return name.trimmed().toUpper();
}

} // namespace

void createAccessFile(const QString& dir, const QList<AccessUser>& users, const QList<AccessRole>& roles,
                      int iterations)
{
    const QString path = QDir(dir).filePath(QLatin1String(AccessFileName));
    if (QFileInfo::exists(path))
        sql::raise(QStringLiteral("Database file already exists: %1").arg(path));
    const sql::Connection db = sql::open(path, true);
    sql::exec(db.get(), "BEGIN");
    sql::exec(db.get(), accessSchema);
    {
        const auto insertUser = sql::prepare(db.get(), "INSERT INTO USUARIO VALUES (?1, ?2, ?3, ?4)");
        const auto insertAdministrator = sql::prepare(db.get(), "INSERT INTO ADMINISTRADOR VALUES (?1)");
        for (const auto& u : users) {
            const PasswordHash h = hashPassword(u.password, iterations);
            sql::Use(insertUser.get()).bind(1, normalName(u.name)).bind(2, h.salt).bind(3, h.key).bind(4, h.iterations).run();
            if (u.administrator)
                sql::Use(insertAdministrator.get()).bind(1, normalName(u.name)).run();
        }
        const auto insertRole = sql::prepare(db.get(), "INSERT INTO PAPEL VALUES (?1, ?2, ?3, ?4)");
        const auto insertGrant = sql::prepare(db.get(), "INSERT INTO PAPEL_USUARIO VALUES (?1, ?2)");
        for (const auto& r : roles) {
            const PasswordHash h = hashPassword(r.password, iterations);
            sql::Use(insertRole.get()).bind(1, normalName(r.name)).bind(2, h.salt).bind(3, h.key).bind(4, h.iterations).run();
            for (const auto& user : r.grantedTo)
                sql::Use(insertGrant.get()).bind(1, normalName(r.name)).bind(2, normalName(user)).run();
        }
    }
    sql::exec(db.get(), "COMMIT");
}

Logon logon(const QString& dir, const QString& user, const QString& password)
{
    const sql::Connection db = sql::open(QDir(dir).filePath(QLatin1String(AccessFileName)), false, true);
    const QString name = normalName(user);

    PasswordHash stored;
    bool known = false;
    {
        const auto q = sql::prepare(db.get(), "SELECT SALT, CHAVE, ITERACOES FROM USUARIO WHERE NOME = ?1");
        sql::Use use(q.get());
        use.bind(1, name);
        if (use.step()) {
            known = true;
            stored = {use.blob(0), use.blob(1), int(use.integer(2))};
        }
    }
    if (!known) {
        // Spend the same work as for a known user, so timing does not tell which names exist.
        const auto q = sql::prepare(db.get(), "SELECT SALT, CHAVE, ITERACOES FROM USUARIO ORDER BY NOME LIMIT 1");
        sql::Use use(q.get());
        // The result is dropped on purpose: the logon is refused even if the password happens to
        // fit this other user. With no users stored there is nothing to verify against.
        if (use.step())
            verifyPassword(password, {use.blob(0), use.blob(1), int(use.integer(2))});
        sql::raise(logonDenied);
    }
    // Unknown names were refused above, so the empty-name test matters only if a row with an empty
    // name is stored: nobody can log on as that row, whatever the password.
    if (name.isEmpty() || !verifyPassword(password, stored))
        sql::raise(logonDenied);

    Logon result;
    {
        const auto q = sql::prepare(db.get(),
                                    "SELECT P.NOME, P.SALT, P.CHAVE, P.ITERACOES FROM PAPEL P"
                                    "  JOIN PAPEL_USUARIO PU ON PU.NOME_PAPEL = P.NOME WHERE PU.NOME_USUARIO = ?1");
        sql::Use use(q.get());
        use.bind(1, name);
        // Column 0 is the role's name, so salt, key and iterations sit one place further right
        // than in the user query. The role's password is not checked here; the caller receives its
        // hash.
        while (use.step())
            result.roles.insert(use.text(0), {use.blob(1), use.blob(2), int(use.integer(3))});
    }
    // Access files written before there was an administrator account have no such table.
    const auto hasTable = sql::prepare(db.get(), "SELECT 1 FROM sqlite_master WHERE name = 'ADMINISTRADOR'");
    // SQLite resolves table names when a statement is prepared, so the query has to stay inside
    // this test. Without the table, administrator keeps its default of false.
    if (sql::Use(hasTable.get()).step()) {
        const auto q = sql::prepare(db.get(), "SELECT 1 FROM ADMINISTRADOR WHERE NOME_USUARIO = ?1");
        sql::Use use(q.get());
        use.bind(1, name);
        result.administrator = use.step();
    }
    return result;
}

} // namespace velka::erp
