// The administration of a server database: users are login roles of the server
// with SCRAM passwords (the verifier is computed here, so no password reaches the
// server's logs), the company permissions are rows of velka.usuario_empresa and
// the role's password hash is velka_sql.senha_papel's row.
#include "erp/Administration.h"

#include "erp/AccessStore.h"
#include "erp/Passwords.h"
#include "erp/ServerAddress.h"
#include "platform/core/Exceptions.h"

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace velka::erp {

namespace {

// Throwing is how an operation is abandoned: unwinding destroys the caller's Transaction, which
// rolls back.
[[noreturn]] void refuse(const QString& message)
{
    throw Exception(message);
}

using administration::distinctCompanies;
using administration::requireValid;

// libpq hands back a connection object even when connecting failed, and that one needs PQfinish as
// well.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Works over a single connection. Each changing operation opens a Transaction, checks what it was
// asked, runs its statements and commits last, so a refusal or a server error at any step leaves
// the database as it was.
class ServerAdministration final : public Administration {
public:
    explicit ServerAdministration(const QString& address)
    {
        m_conn.reset(PQconnectdb(address.toUtf8().constData()));
        if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK)
            refuse(QStringLiteral("cannot connect to the server: %1").arg(errorText()));
        query("SET client_min_messages = warning");
        // to_regclass gives null for a table that does not exist instead of raising an error, so a
        // foreign database answers "f" here and gets the message below.
        const Result r = query("SELECT to_regclass('velka.usuario_empresa') IS NOT NULL"
                               " AND to_regclass('velka_sql.senha_papel') IS NOT NULL"
                               " AND to_regclass('velka_fis.empresa') IS NOT NULL");
        if (!isTrue(r.get()))
            refuse(QStringLiteral("the server database %1 holds no ERP database")
                       .arg(QString::fromUtf8(PQdb(m_conn.get()))));
    }

    void addUser(const QString& user, const QString& password, const QList<int>& companies) override
    {
        requireValid(userNameRefusal(user));
        requireValid(userPasswordRefusal(user, password));
        const QList<int> granted = distinctCompanies(companies, false);
        // The two places spell a user differently: the role is "ana" in pg_roles, the rows of
        // usuario_empresa hold "ANA". The upper-case form is passed around, and lowered wherever a
        // role is meant.
        const QString name = user.toUpper();
        Transaction t(*this);
        // Roles belong to the whole server, so a name taken for another database is refused too,
        // whether or not that role can log in.
        if (PQntuples(query("SELECT 1 FROM pg_roles WHERE rolname = $1", {name.toLower()}).get()) > 0)
            refuse(QStringLiteral("user %1 exists already on the server").arg(name));
        requireCompanies(granted);
        // CREATE ROLE takes no bound values, hence the quoted name and verifier in the text. It is
        // transactional in PostgreSQL: if a later insert fails, the role goes as well.
        query("CREATE ROLE " + identifier(name) + " LOGIN PASSWORD " + verifier(name, password));
        // Rows left under this name by no user would otherwise become the new user's.
        query("DELETE FROM velka.usuario_empresa WHERE usuario = $1", {name});
        insertCompanies(name, granted);
        t.commit();
    }

    void removeUser(const QString& user) override
    {
        Transaction t(*this);
        const QString name = requireUser(user);
        query("DELETE FROM velka.usuario_empresa WHERE usuario = $1", {name});
        // The server refuses to drop a role that still owns objects or holds privileges; the throw
        // then brings the deleted company rows back.
        query("DROP ROLE " + identifier(name));
        t.commit();
    }

    void setPassword(const QString& user, const QString& password) override
    {
        Transaction t(*this);
        // The name comes first because the password check and the verifier both take the form that
        // requireUser returns.
        const QString name = requireUser(user);
        requireValid(userPasswordRefusal(name, password));
        query("ALTER ROLE " + identifier(name) + " PASSWORD " + verifier(name, password));
        t.commit();
    }

    void grantCompanies(const QString& user, const QList<int>& companies) override
    {
        const QList<int> wanted = distinctCompanies(companies, true);
        Transaction t(*this);
        const QString name = requireUser(user);
        requireCompanies(wanted);
        const QList<int> held = grantedCompanies(name);
        // The whole list is checked before the first insert: with 1 and 2 held, asking for 2 and 3
        // is refused for 2, and 3 is not granted either.
        for (int c : wanted) {
            if (held.contains(c))
                refuse(QStringLiteral("company %1 is already granted to %2").arg(c).arg(name));
        }
        insertCompanies(name, wanted);
        t.commit();
    }

    void withdrawCompanies(const QString& user, const QList<int>& companies) override
    {
        const QList<int> wanted = distinctCompanies(companies, true);
        Transaction t(*this);
        const QString name = requireUser(user);
        const QList<int> held = grantedCompanies(name);
        // No separate check that the companies exist is needed, since one that is not held is
        // refused here, again before anything is deleted.
        for (int c : wanted) {
            if (!held.contains(c))
                refuse(QStringLiteral("company %1 is not granted to %2").arg(c).arg(name));
        }
        for (int c : wanted)
            query("DELETE FROM velka.usuario_empresa WHERE usuario = $1 AND codigo_empresa = $2", {name, QString::number(c)});
        t.commit();
    }

    void setRolePassword(const QString& password) override
    {
        requireValid(rolePasswordRefusal(password));
        Transaction t(*this);
        const QString role = QString::fromLatin1(ErpRole).toLower();
        // FOR UPDATE locks the row until the commit, so two changes at once take turns and the
        // iteration count read here is still current when the row is written.
        const Result current = query("SELECT iteracoes FROM velka_sql.senha_papel WHERE papel = $1 FOR UPDATE", {role});
        if (PQntuples(current.get()) != 1)
            refuse(QStringLiteral("the database has no role %1").arg(QLatin1String(ErpRole)));
        // The stored iteration count is passed on to the new hash, so changing the password does
        // not reset the cost chosen when the database was created.
        const PasswordHash h = hashPassword(password, QByteArray(PQgetvalue(current.get(), 0, 0)).toInt());
        // Salt and key travel as hex text because query binds text only; decode turns them back
        // into bytes, "01ab" into the two bytes 01 and AB.
        query("UPDATE velka_sql.senha_papel SET salt = decode($2, 'hex'), chave = decode($3, 'hex'), iteracoes = $4"
              " WHERE papel = $1",
              {role, QString::fromLatin1(h.salt.toHex()), QString::fromLatin1(h.key.toHex()), QString::number(h.iterations)});
        t.commit();
    }

    QList<UserCompanies> users() override
    {
        // Every login of the server that administers nothing may log on to the database.
        const Result r = query("SELECT upper(r.rolname), e.codigo_empresa FROM pg_roles r"
                               "  LEFT JOIN velka.usuario_empresa e ON e.usuario = upper(r.rolname)"
                               " WHERE r.rolcanlogin AND NOT r.rolsuper AND NOT r.rolcreaterole"
                               " ORDER BY 1, 2");
        QList<UserCompanies> out;
        // Grouping relies on the ORDER BY keeping a user's rows together. The rows (ANA, 1), (ANA,
        // 3), (BIA, null) give ANA with 1 and 3, and BIA with an empty list: the left join keeps
        // users without companies.
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            const QString name = QString::fromUtf8(PQgetvalue(r.get(), i, 0));
            if (out.isEmpty() || out.last().user != name)
                out.append({name, {}});
            if (!PQgetisnull(r.get(), i, 1))
                out.last().companies.append(QByteArray(PQgetvalue(r.get(), i, 1)).toInt());
        }
        return out;
    }

private:
    // Rolls back on destruction unless commit was called. Only one may be open at a time, as all
    // of them share the connection.
    class Transaction {
    public:
        explicit Transaction(ServerAdministration& a) : m_a(&a) { a.query("BEGIN"); }
        ~Transaction()
        {
            // Goes to PQexec directly because query throws, and a throw from a destructor during
            // unwinding would end the program.
            if (m_a)
                PQclear(PQexec(m_a->m_conn.get(), "ROLLBACK"));
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit()
        {
            ServerAdministration* a = m_a;
            // Cleared before the COMMIT is sent, so that a COMMIT that fails and throws is not
            // followed by a ROLLBACK.
            m_a = nullptr;
            a->query("COMMIT");
        }

    private:
        ServerAdministration* m_a;
    };

    QString errorText(PGresult* r = nullptr) const
    {
        // The result's primary message is preferred, without severity or detail; with no result,
        // as after a failed connection, the connection's own message serves.
        const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        return QString::fromUtf8(primary ? primary : PQerrorMessage(m_conn.get())).trimmed();
    }

    static bool isTrue(PGresult* r) { return PQntuples(r) == 1 && qstrcmp(PQgetvalue(r, 0, 0), "t") == 0; }

    // Runs a statement with its values bound (text form); throws with the server's reason.
    Result query(const QByteArray& statement, const QStringList& values = {})
    {
        // Owns the UTF-8 bytes that pointers only borrows, so it has to live until PQexecParams
        // returns.
        std::vector<QByteArray> texts;
        std::vector<const char*> pointers;
        for (const QString& v : values)
            texts.push_back(v.toUtf8());
        for (const QByteArray& t : texts)
            pointers.push_back(t.constData());
        // Parameter types are left to the server to infer, and results come back as text, which is
        // why callers compare with "t" or use toInt. Only one statement is accepted per call.
        Result r(PQexecParams(m_conn.get(), statement.constData(), int(pointers.size()), nullptr, pointers.data(),
                              nullptr, nullptr, 0));
        // A null result, as when memory runs out, reports a fatal error status and so is refused
        // as well.
        const ExecStatusType s = PQresultStatus(r.get());
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
            refuse(QStringLiteral("server: %1").arg(errorText(r.get())));
        return r;
    }

    // Quoting keeps the case as written, so the name is lowered first to match the spelling looked
    // up in pg_roles.
    QByteArray identifier(const QString& name) const
    {
        const QByteArray n = name.toLower().toUtf8();
        char* quoted = PQescapeIdentifier(m_conn.get(), n.constData(), size_t(n.size()));
        const QByteArray out(quoted);
        PQfreemem(quoted);
        return out;
    }

    // The SCRAM verifier of a password as a quoted literal.
    QByteArray verifier(const QString& name, const QString& password) const
    {
        const QByteArray user = name.toLower().toUtf8();
        char* v = PQencryptPasswordConn(m_conn.get(), password.toUtf8().constData(), user.constData(), "scram-sha-256");
        if (!v)
            refuse(QStringLiteral("server: %1").arg(errorText()));
        char* quoted = PQescapeLiteral(m_conn.get(), v, qstrlen(v));
        PQfreemem(v);
        const QByteArray out(quoted);
        PQfreemem(quoted);
        return out;
    }

    // The user's name in upper case; refuses an unknown user and a role that
    // administers the server.
    QString requireUser(const QString& user)
    {
        // Callers must go on with the returned name, not their argument: " ana " becomes "ANA",
        // and is looked up as "ana".
        const QString name = user.trimmed().toUpper();
        if (name.isEmpty())
            refuse(QStringLiteral("the user name is empty"));
        // The second column also covers the role this connection runs as, so an administrator
        // cannot remove or change itself here.
        const Result r = query("SELECT rolcanlogin, rolsuper OR rolcreaterole OR rolname = current_user"
                               " FROM pg_roles WHERE rolname = $1",
                               {name.toLower()});
        if (PQntuples(r.get()) != 1 || qstrcmp(PQgetvalue(r.get(), 0, 0), "t") != 0)
            refuse(QStringLiteral("unknown user %1").arg(name));
        if (qstrcmp(PQgetvalue(r.get(), 0, 1), "t") == 0)
            refuse(QStringLiteral("%1 administers the server; it is kept as it is").arg(name));
        return name;
    }

    // Accepts an empty list, and stops at the first company that is not in velka_fis.empresa.
    void requireCompanies(const QList<int>& companies)
    {
        for (int c : companies) {
            if (PQntuples(query("SELECT 1 FROM velka_fis.empresa WHERE codigo_empresa = $1", {QString::number(c)}).get()) == 0)
                refuse(QStringLiteral("company %1 does not exist").arg(c));
        }
    }

    QList<int> grantedCompanies(const QString& name)
    {
        const Result r = query("SELECT codigo_empresa FROM velka.usuario_empresa WHERE usuario = $1", {name});
        QList<int> out;
        for (int i = 0; i < PQntuples(r.get()); ++i)
            out.append(QByteArray(PQgetvalue(r.get(), i, 0)).toInt());
        return out;
    }

    // Checks nothing itself: callers have already made the list distinct and confirmed that the
    // companies exist.
    void insertCompanies(const QString& name, const QList<int>& companies)
    {
        for (int c : companies)
            query("INSERT INTO velka.usuario_empresa (usuario, codigo_empresa) VALUES ($1, $2)", {name, QString::number(c)});
    }

    std::unique_ptr<PGconn, ConnDeleter> m_conn;
};

} // namespace

std::unique_ptr<Administration> serverAdministration(const QString& adminAddress)
{
    // Refused before any connection is tried. The constructor then connects and checks the
    // database, so a returned object is ready for use.
    if (addressHasPassword(adminAddress))
        refuse(QStringLiteral("the server address carries a password; keep it in the libpq password file (PGPASSFILE)"));
    return std::make_unique<ServerAdministration>(adminAddress);
}

} // namespace velka::erp
