// The administration of a database folder: the access file (users, the role, their
// password hashes) and the company permissions of velka.db change together, in one
// transaction over both files (SQLite commits attached files atomically).
#include "erp/Administration.h"

#include "erp/AccessStore.h"
#include "erp/DatabaseFolder.h"
#include "erp/Passwords.h"
#include "erp/Schema.h"
#include "erp/Settings.h"
#include "erp/Sqlite.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/core/PrivateFile.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace velka::erp {

namespace {

// Throws, so a refusal inside a method with an open Transaction unwinds through its destructor and
// undoes what was written so far.
[[noreturn]] void refuse(const QString& message)
{
    throw Exception(message);
}

using administration::distinctCompanies;
using administration::requireValid;

// A transaction over the connection: committed by commit(), rolled back otherwise.
class Transaction {
public:
    // IMMEDIATE takes the write lock at once, on the attached files too. The checks a method makes
    // before writing therefore still hold when it writes, as no other writer can come between.
    explicit Transaction(sqlite3* db) : m_db(db) { sql::exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        // Uses the plain C call and ignores its result, because this may run while a refusal is
        // already unwinding and must not throw.
        if (m_db)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit()
    {
        sql::exec(m_db, "COMMIT");
        // Cleared only after COMMIT has returned; if that throws, the destructor still rolls back.
        m_db = nullptr;
    }

private:
    sqlite3* m_db;
};

// Each call opens its own connection, and the object keeps only the folder and the hash cost. The
// changing methods share one pattern: begin, check, write, commit. In each of them the connection
// is declared before the Transaction, so a rollback runs while the connection is still open.
class FolderAdministration final : public Administration {
public:
    FolderAdministration(QString dir, int iterations) : m_dir(std::move(dir)), m_iterations(iterations) {}

    // Creates the user's row, its grant of the ERP role and its company permissions together. The
    // name is stored in upper case, so "ana" is refused when ANA exists.
    void addUser(const QString& user, const QString& password, const QList<int>& companies) override
    {
        requireValid(userNameRefusal(user));
        requireValid(userPasswordRefusal(user, password));
        const QList<int> granted = distinctCompanies(companies, false);
        const QString name = user.toUpper();
        const sql::Connection db = open();
        Transaction t(db.get());
        if (userExists(db.get(), name))
            refuse(QStringLiteral("user %1 exists already").arg(name));
        requireCompanies(db.get(), granted);
        const PasswordHash h = hashPassword(password, m_iterations);
        run(db.get(), "INSERT INTO USUARIO (NOME, SALT, CHAVE, ITERACOES) VALUES (?1, ?2, ?3, ?4)",
            [&](sql::Use& u) { u.bind(1, name).bind(2, h.salt).bind(3, h.key).bind(4, h.iterations); });
        run(db.get(), "INSERT INTO PAPEL_USUARIO (NOME_PAPEL, NOME_USUARIO) VALUES (?1, ?2)",
            [&](sql::Use& u) { u.bind(1, QString::fromLatin1(ErpRole)).bind(2, name); });
        // Rows left under this name by no user would otherwise become the new user's.
        run(db.get(), "DELETE FROM VELKA.USUARIO_EMPRESA WHERE USUARIO = ?1", [&](sql::Use& u) { u.bind(1, name); });
        // Must stay after the DELETE above, which would remove these new rows as well.
        insertCompanies(db.get(), name, granted);
        t.commit();
    }

    // The rows that refer to the user go first and the user's own row last, all in one
    // transaction, so no failure leaves a user with half of its grants. requireUser keeps the
    // administrator account out of reach.
    void removeUser(const QString& user) override
    {
        const sql::Connection db = open();
        Transaction t(db.get());
        const QString name = requireUser(db.get(), user);
        for (const char* statement : {"DELETE FROM VELKA.USUARIO_EMPRESA WHERE USUARIO = ?1",
                                      "DELETE FROM PAPEL_USUARIO WHERE NOME_USUARIO = ?1",
                                      "DELETE FROM USUARIO WHERE NOME = ?1"})
            run(db.get(), statement, [&](sql::Use& u) { u.bind(1, name); });
        t.commit();
    }

    // Replaces salt, key and iteration count together, since a key can only be verified with the
    // salt and count it was derived with. The role's password and the company permissions stay as
    // they are.
    void setPassword(const QString& user, const QString& password) override
    {
        const sql::Connection db = open();
        Transaction t(db.get());
        const QString name = requireUser(db.get(), user);
        requireValid(userPasswordRefusal(name, password));
        const PasswordHash h = hashPassword(password, m_iterations);
        run(db.get(), "UPDATE USUARIO SET SALT = ?2, CHAVE = ?3, ITERACOES = ?4 WHERE NOME = ?1",
            [&](sql::Use& u) { u.bind(1, name).bind(2, h.salt).bind(3, h.key).bind(4, h.iterations); });
        t.commit();
    }

    // All or nothing: with companies 1 and 3 held, a request for 3 and 4 is refused at 3, and 4 is
    // not granted either.
    void grantCompanies(const QString& user, const QList<int>& companies) override
    {
        const QList<int> wanted = distinctCompanies(companies, true);
        const sql::Connection db = open();
        Transaction t(db.get());
        const QString name = requireUser(db.get(), user);
        requireCompanies(db.get(), wanted);
        const QList<int> held = grantedCompanies(db.get(), name);
        for (int c : wanted) {
            if (held.contains(c))
                refuse(QStringLiteral("company %1 is already granted to %2").arg(c).arg(name));
        }
        insertCompanies(db.get(), name, wanted);
        t.commit();
    }

    // The mirror of grantCompanies: with 1 and 3 held, withdrawing 3 and 5 is refused at 5, and 3
    // stays granted.
    void withdrawCompanies(const QString& user, const QList<int>& companies) override
    {
        const QList<int> wanted = distinctCompanies(companies, true);
        const sql::Connection db = open();
        Transaction t(db.get());
        const QString name = requireUser(db.get(), user);
        const QList<int> held = grantedCompanies(db.get(), name);
        for (int c : wanted) {
            if (!held.contains(c))
                refuse(QStringLiteral("company %1 is not granted to %2").arg(c).arg(name));
        }
        for (int c : wanted)
            run(db.get(), "DELETE FROM VELKA.USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2",
                [&](sql::Use& u) { u.bind(1, name).bind(2, c); });
        t.commit();
    }

    // Changes the one password shared by all users who enable the role; their own logon passwords
    // are not touched.
    void setRolePassword(const QString& password) override
    {
        requireValid(rolePasswordRefusal(password));
        const sql::Connection db = open();
        Transaction t(db.get());
        const PasswordHash h = hashPassword(password, m_iterations);
        run(db.get(), "UPDATE PAPEL SET SALT = ?2, CHAVE = ?3, ITERACOES = ?4 WHERE NOME = ?1",
            [&](sql::Use& u) { u.bind(1, QString::fromLatin1(ErpRole)).bind(2, h.salt).bind(3, h.key).bind(4, h.iterations); });
        // An UPDATE that matches no row succeeds silently, so the count of changed rows is what
        // tells a missing role from a changed one.
        if (sqlite3_changes(db.get()) != 1)
            refuse(QStringLiteral("the database has no role %1").arg(QLatin1String(ErpRole)));
        t.commit();
    }

    // Lists the users other than administrators. The LEFT JOIN keeps a user without companies as
    // one row with a null company: rows (ANA, 1), (ANA, 3), (BIA, null) become ANA with 1 and 3,
    // and BIA with an empty list.
    QList<UserCompanies> users() override
    {
        const sql::Connection db = open();
        QList<UserCompanies> out;
        const auto q = sql::prepare(db.get(),
                                    "SELECT U.NOME, E.CODIGO_EMPRESA FROM USUARIO U"
                                    "  LEFT JOIN VELKA.USUARIO_EMPRESA E ON E.USUARIO = U.NOME"
                                    " WHERE U.NOME NOT IN (SELECT NOME_USUARIO FROM ADMINISTRADOR)"
                                    " ORDER BY U.NOME, E.CODIGO_EMPRESA");
        sql::Use use(q.get());
        while (use.step()) {
            // A new entry starts when the name changes, which works only because the query sorts
            // by name first.
            if (out.isEmpty() || out.last().user != use.text(0))
                out.append({use.text(0), {}});
            if (!use.isNull(1))
                out.last().companies.append(int(use.integer(1)));
        }
        return out;
    }

private:
    // The access file with the company permissions and the companies attached.
    sql::Connection open() const
    {
        const QDir dir(m_dir);
        sql::Connection db = sql::open(dir.filePath(QLatin1String(AccessFileName)), false);
        // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db.get(), 10000);
        // The path is bound as a parameter, so a quote in a folder name needs no escaping. Both
        // files are attached before a caller begins its transaction, which then covers them too.
        run(db.get(), "ATTACH DATABASE ?1 AS VELKA", [&](sql::Use& u) { u.bind(1, dir.filePath(QStringLiteral("velka.db"))); });
        run(db.get(), "ATTACH DATABASE ?1 AS VELKA_FIS",
            [&](sql::Use& u) { u.bind(1, dir.filePath(QStringLiteral("velka_fis.db"))); });
        return db;
    }

    // Runs one statement that returns no rows; bind receives the Use and sets its parameters
    // before the run.
    template <typename Bind>
    static void run(sqlite3* db, const char* statement, Bind&& bind)
    {
        const auto q = sql::prepare(db, statement);
        sql::Use use(q.get());
        bind(use);
        use.run();
    }

    // Expects the name in its stored, upper-case form.
    static bool userExists(sqlite3* db, const QString& name)
    {
        const auto q = sql::prepare(db, "SELECT 1 FROM USUARIO WHERE NOME = ?1");
        sql::Use use(q.get());
        use.bind(1, name);
        return use.step();
    }

    // The user's name as stored; refuses an unknown user and the administrator account.
    static QString requireUser(sqlite3* db, const QString& user)
    {
        // Trims and upper-cases as the stored names are, so " ana " finds ANA. Callers go on with
        // the returned name, not with their argument.
        const QString name = user.trimmed().toUpper();
        if (name.isEmpty())
            refuse(QStringLiteral("the user name is empty"));
        if (!userExists(db, name))
            refuse(QStringLiteral("unknown user %1").arg(name));
        const auto q = sql::prepare(db, "SELECT 1 FROM ADMINISTRADOR WHERE NOME_USUARIO = ?1");
        sql::Use use(q.get());
        use.bind(1, name);
        if (use.step())
            refuse(QStringLiteral("%1 is the administrator account; it is kept as it is").arg(name));
        return name;
    }

    // Refuses at the first company that VELKA_FIS.EMPRESA does not hold; an empty list passes.
    static void requireCompanies(sqlite3* db, const QList<int>& companies)
    {
        const auto q = sql::prepare(db, "SELECT 1 FROM VELKA_FIS.EMPRESA WHERE CODIGO_EMPRESA = ?1");
        for (int c : companies) {
            sql::Use use(q.get());
            use.bind(1, c);
            if (!use.step())
                refuse(QStringLiteral("company %1 does not exist").arg(c));
        }
    }

    // The companies come in no particular order; callers only test whether one is contained.
    static QList<int> grantedCompanies(sqlite3* db, const QString& name)
    {
        QList<int> out;
        const auto q = sql::prepare(db, "SELECT CODIGO_EMPRESA FROM VELKA.USUARIO_EMPRESA WHERE USUARIO = ?1");
        sql::Use use(q.get());
        use.bind(1, name);
        while (use.step())
            out.append(int(use.integer(0)));
        return out;
    }

    // Checks nothing itself: callers first make sure that the companies exist and are not yet
    // held.
    static void insertCompanies(sqlite3* db, const QString& name, const QList<int>& companies)
    {
        for (int c : companies)
            run(db, "INSERT INTO VELKA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?1, ?2)",
                [&](sql::Use& u) { u.bind(1, name).bind(2, c); });
    }

    QString m_dir;
    int m_iterations;
};

} // namespace

// Opens the administration only after the administrator account named in the settings file has
// logged on against the access file. Each failed step refuses with its own message, so no
// Administration object exists without that logon.
std::unique_ptr<Administration> folderAdministration(const QString& dir)
{
    if (!isDatabaseFolder(dir))
        refuse(QStringLiteral("%1 holds no ERP database").arg(displayPath(dir)));
    // Comes before the read below, which takes the administrator's password from this file.
    requireOwnerOnly(settingsFilePath(dir));
    const AccessUser administrator = readAdministratorSettings(dir);
    Logon granted;
    try {
        granted = logon(dir, administrator.name, administrator.password);
    } catch (const Exception& e) {
        refuse(QStringLiteral("the administrator account of %1 cannot log on: %2")
                   .arg(displayPath(settingsFilePath(dir)), e.message()));
    }
    // A logon that succeeds is not enough, since the settings could name an ordinary user.
    if (!granted.administrator)
        refuse(QStringLiteral("%1 is not the administrator account of %2").arg(administrator.name.toUpper(), displayPath(dir)));

    // New hashes take the cost the folder's own hashes have.
    int iterations = DefaultHashIterations;
    {
        // The administrator's row serves as the sample: 120000 there is used as it is, 500 would
        // be raised to 1000, and without a row the default stays.
        const sql::Connection db = sql::open(QDir(dir).filePath(QLatin1String(AccessFileName)), false, true);
        const auto q = sql::prepare(db.get(), "SELECT ITERACOES FROM USUARIO WHERE NOME = ?1");
        sql::Use use(q.get());
        use.bind(1, administrator.name.trimmed().toUpper());
        if (use.step())
            iterations = std::max(1000, int(use.integer(0)));
    }
    return std::make_unique<FolderAdministration>(dir, iterations);
}

} // namespace velka::erp
