/*
 * Runs an Oracle-speaking program's statements on a PostgreSQL server through libpq and reports
 * failures as Oracle-style errors. ServerLink owns the connection: it logs on, reads the list of
 * routines, takes roles and caches translated texts. A ServerStatement takes one translation,
 * prepares its statements on the server under names the link gives, binds parameters as text, and
 * turns result rows into cells of a RowStore. The order is prepare, execute, then fetch until it
 * returns false; a new execute drops the rows left over. Statements share the link's one session,
 * so a transaction, role or time limit set through one applies to the others.
 */
#include "platform/db/ServerConnection.h"

#include "platform/db/StatementLimits.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Fields.h"
#include "platform/db/OracleAdapter.h"
#include "platform/db/Params.h"
#include "platform/db/PgDialect.h"
#include "platform/db/RowStore.h"
#include "platform/db/StatementLimits.h"

#include <libpq-fe.h>

#include <charconv>
#include <map>

namespace velka::db {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid, fixed).
enum : Oid {
    // Used both to pick the text form of a parameter and to decide how a result column is read. A
    // type not listed here is handled as text in both directions.
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

// Looks through NAME=value lines; the first whose name matches wins, ignoring case and blanks
// around the name. Only the first '=' separates, so "SERVER NAME=host=db dbname=erp" gives
// "host=db dbname=erp". The value comes back untrimmed, which keeps blanks in a password; callers
// trim where they want it. No match gives a null string.
QString paramValueOf(const QStringList& params, const QString& name)
{
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// Frees a result on every path.
struct Result {
    // Owned by this object, and may be null: PQclear accepts null, and PQresultStatus reports a
    // null result as a fatal error, so ok() is then false.
    PGresult* r = nullptr;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    // Swapping hands the old result to the temporary on the right, which frees it at the end of
    // the statement. Assigning Result(nullptr) is therefore how a held result is released.
    Result& operator=(Result&& o) noexcept
    {
        std::swap(r, o.r);
        return *this;
    }
    bool ok() const
    {
        const ExecStatusType s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
};

QString stripTrailingNewline(const char* text)
{
    return QString::fromUtf8(text).trimmed();
}

} // namespace

// Prefers the result's own fields, because the SQLSTATE does not change with the server's language
// while the message text may. Without a result, or without a primary message in it, the
// connection's last error is used, trimmed of its line end. The text is copied, so the caller may
// clear the result afterwards, but not before.
QString serverError(pg_conn* conn, const pg_result* result)
{
    if (result) {
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (primary) {
            const QString message = QString::fromUtf8(primary);
            if (state && qstrcmp(state, "42501") == 0)
                return QStringLiteral("ORA-01031: insufficient privileges (%1)").arg(message);
            if (state && qstrcmp(state, "42P01") == 0)
                return QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(message);
            if (state && qstrcmp(state, "57014") == 0) // statement_timeout, the connection's time limit
                return timeLimitError();
            if (state && qstrcmp(state, "22012") == 0)
                return QStringLiteral("ORA-01476: divisor is equal to zero");
            if (state && qstrcmp(state, "22003") == 0)
                return QStringLiteral("ORA-01426: numeric overflow (%1)").arg(message);
            return message;
        }
    }
    return stripTrailingNewline(PQerrorMessage(conn));
}

// Tells a server address from other database names. Besides the two URL forms it accepts libpq's
// keyword form, such as "host=db dbname=erp"; a name that holds both '=' and '/' is refused, so a
// file path with an '=' in it is not mistaken for a server.
bool isServerAddress(const QString& serverName)
{
    const QString s = serverName.trimmed();
    return s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)
        || (s.contains(QLatin1Char('=')) && !s.contains(QLatin1Char('/')));
}

QString ServerLink::engineName() const
{
    return QStringLiteral("the PostgreSQL server");
}

// Either ends with an open session, a known user and a filled routine table, or throws with the
// connection closed. The destructor does not run for a constructor that throws, so each failing
// path calls PQfinish itself.
ServerLink::ServerLink(const QStringList& params)
{
    // These byte arrays must live until PQconnectdbParams returns, as the value list holds only
    // pointers into them. The user name is put in small letters, the form the server gives
    // unquoted names; the password is passed exactly as written.
    const QByteArray address = paramValueOf(params, QStringLiteral("SERVER NAME")).trimmed().toUtf8();
    const QByteArray user = paramValueOf(params, QStringLiteral("USER NAME")).trimmed().toLower().toUtf8();
    const QByteArray password = paramValueOf(params, QStringLiteral("PASSWORD")).toUtf8();
    // Oracle's session as the statements expect it: the dialect's functions first on the path,
    // dates written YYYY-MM-DD HH24:MI:SS, texts in UTF-8.
    const QByteArray options = "-c search_path=velka_sql,public -c DateStyle=ISO,YMD -c IntervalStyle=postgres";
    // Keys and values pair up by position and both lists end with a null. The whole address goes
    // in as "dbname", which libpq expands because the last argument of the call is 1. Later
    // entries override what the address says, so "dbname" must stay first for the options, user
    // and password to win.
    std::vector<const char*> keys{"dbname", "options", "client_encoding", "application_name", "connect_timeout"};
    std::vector<const char*> values{address.constData(), options.constData(), "UTF8", "velka", "15"};
    // Left out when empty, so that a user given in the address, or libpq's default, applies.
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("ORA-12541: TNS:no listener (out of memory)"));
    // A failed logon still returns a connection object: its message must be read before PQfinish
    // frees it.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString reason = stripTrailingNewline(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        // A refused logon says no more than the embedded database does about which part was wrong.
        if (reason.contains(QLatin1String("password authentication failed"))
            || reason.contains(QLatin1String("no password supplied"))
            || (reason.contains(QLatin1String("role \"")) && reason.contains(QLatin1String("does not exist"))))
            throw EDatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        throw EDatabaseError(QStringLiteral("ORA-12541: TNS:no listener (%1)").arg(reason));
    }
    // The server's notices are not part of a statement's outcome.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    // From here on the session is open, so any exception has to close it before it leaves the
    // constructor.
    try {
        Result who(PQexec(m_conn, "SELECT upper(session_user::text)"));
        if (!who.ok())
            throw EDatabaseError(serverError(m_conn, who.r));
        // The session user, not the current one: a role taken later with setRole does not change
        // it. It is the value bound wherever a statement asks for the user.
        m_user = QString::fromUtf8(PQgetvalue(who.r, 0, 0));

        // The routines: every function of the ERP's schemas and of velka_sql.
        Result routines(PQexec(m_conn,
            "SELECT n.nspname, p.proname, p.pronargs, p.prorettype = 'void'::regtype "
            "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
            "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' "
            "AND p.prokind = 'f'"));
        if (!routines.ok())
            throw EDatabaseError(serverError(m_conn, routines.r));
        for (int r = 0; r < PQntuples(routines.r); ++r) {
            const QString schema = QString::fromUtf8(PQgetvalue(routines.r, r, 0));
            const QString name = QString::fromUtf8(PQgetvalue(routines.r, r, 1));
            // Helpers with these prefixes stay out of the table, so findRoutine does not offer
            // them to a statement.
            if (name.startsWith(QLatin1String("ora_")) || name.startsWith(QLatin1String("set_role"))
                || name.startsWith(QLatin1String("end_role")))
                continue;
            // Builds the name Oracle code would use. A function of velka_sql goes by its bare
            // name, while elsewhere a double underscore stands for the dot between package and
            // routine: schema "erp" with function "stock__reserve" becomes "ERP.STOCK.RESERVE".
            // The server's own spelling, "erp.stock__reserve", is kept in the entry for the call.
            const QString oracle = schema == QLatin1String("velka_sql")
                ? name.toUpper()
                : (schema + QLatin1Char('.') + QString(name).replace(QLatin1String("__"), QLatin1String("."))).toUpper();
            RoutineInfo info;
            info.sqliteName = schema + QLatin1Char('.') + name;
            info.argCount = std::atoi(PQgetvalue(routines.r, r, 2));
            // A boolean arrives in text form as "t" or "f"; a function returning void counts as a
            // procedure.
            info.procedure = PQgetvalue(routines.r, r, 3)[0] == 't';
            m_routines.insert(oracle, info);
        }
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

ServerLink::~ServerLink()
{
    if (m_conn)
        PQfinish(m_conn);
}

// The table's keys are in capitals, so the name is trimmed and raised the same way before the
// lookup; an unknown name gives nullopt rather than an error.
std::optional<RoutineInfo> ServerLink::findRoutine(const QString& qualifiedName) const
{
    const auto it = m_routines.constFind(qualifiedName.trimmed().toUpper());
    if (it == m_routines.constEnd())
        return std::nullopt;
    return it.value();
}

void ServerLink::exec(const char* sql)
{
    Result r(PQexec(m_conn, sql));
    if (!r.ok())
        throw EDatabaseError(serverError(m_conn, r.r));
}

// A transaction that has failed counts as well: it stays open on the server until it is ended, and
// a BEGIN in its place would not start a new one.
bool ServerLink::inTransaction() const
{
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

// The counter rises with each call, so a name is not handed out again while an earlier statement
// may still hold it on the server. A failed prepare just leaves a gap.
QByteArray ServerLink::nextStatementName()
{
    return "velka_" + QByteArray::number(++m_statements);
}

// The order matters: the password check comes before set_config, so when it raises an error the
// role is never switched. The number is how many of the values (name, then password) the step
// takes; the flag marks the steps that setRole leaves out inside a caller's transaction.
const std::vector<ServerRoleStep>& serverRoleSteps()
{
    static const std::vector<ServerRoleStep> steps = {
        {"BEGIN", 0, true},
        {"SELECT velka_sql.set_role_identified($1, $2)", 2, false},
        {"SELECT set_config('role', lower($1), false)", 1, false},
        {"SELECT velka_sql.end_role_grant($1)", 1, false},
        {"COMMIT", 0, true},
    };
    return steps;
}

// Takes a role by running serverRoleSteps in order, or gives it up for NONE, which needs no
// password and no transaction. The name is raised to capitals for the check and lowered again by
// the set_config step, since server roles are normally in small letters.
void ServerLink::setRole(const QString& role, const QString& password)
{
    const QByteArray name = role.trimmed().toUpper().toUtf8();
    if (name == "NONE") {
        exec("RESET ROLE");
        return;
    }
    const QByteArray pw = password.toUtf8();
    // Inside a transaction of the caller's the steps join it (its end ends the role
    // taken as well); otherwise they are a transaction of their own.
    const bool own = !inTransaction();
    try {
        for (const ServerRoleStep& step : serverRoleSteps()) {
            if (step.transaction && !own)
                continue;
            // Both values are always supplied, but libpq reads only the first step.params of them:
            // none for BEGIN, both for the check, the name alone for the other two.
            const char* values[2] = {name.constData(), pw.constData()};
            Result r(PQexecParams(m_conn, step.sql, step.params, nullptr, values, nullptr, nullptr, 0));
            if (!r.ok()) {
                const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
                // A database without the role check has no such role for us.
                if (state && qstrcmp(state, "42883") == 0)
                    throw EDatabaseError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(QString::fromUtf8(name)));
                throw EDatabaseError(serverError(m_conn, r.r));
            }
        }
    } catch (...) {
        // Only a transaction begun here is rolled back; one of the caller's is left for the caller
        // to end. The result is discarded so that the first error is the one passed on.
        if (own && inTransaction())
            PQclear(PQexec(m_conn, "ROLLBACK"));
        throw;
    }
}

// The number is written into the text because SET takes no bound parameters. Zero switches the
// server's limit off. Exceeding the limit comes back as SQLSTATE 57014, which serverError turns
// into the time limit message.
void ServerLink::setStatementTimeLimit(int milliseconds)
{
    exec(QByteArray("SET statement_timeout = ").append(QByteArray::number(milliseconds)).constData());
}

// Gives column names in capitals, without their tables. A name qualifies only if it is a date or
// timestamp in every table that has it: CREATED as a timestamp in one table and as text in another
// is left out. The three type numbers are DateOid, TimestampOid and TimestampTzOid.
QSet<QString> ServerLink::dateColumns()
{
    // The catalog itself: it names every table's columns whatever the session may read.
    Result r(PQexec(m_conn,
        "SELECT upper(a.attname) FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
        "AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'velka_sql') AND n.nspname NOT LIKE 'pg\\_%' "
        "GROUP BY 1 HAVING bool_and(a.atttypid IN (1082, 1114, 1184))"));
    if (!r.ok())
        throw EDatabaseError(serverError(m_conn, r.r));
    QSet<QString> names;
    for (int i = 0; i < PQntuples(r.r); ++i)
        names.insert(QString::fromUtf8(PQgetvalue(r.r, i, 0)));
    return names;
}

// The key is the exact text, so a difference in blanks or case makes another entry. A role
// statement is not cached, as its translation can carry the password. At 2000 entries the whole
// cache is emptied, and the next insert makes it 1; statements already prepared keep their
// translation through the shared pointer.
std::shared_ptr<const Translation> ServerLink::translate(const OracleAdapter& adapter, const QString& sql)
{
    if (auto it = m_cache.constFind(sql); it != m_cache.constEnd())
        return it.value();
    auto translation = std::make_shared<const Translation>(toPostgres(*adapter.translate(sql)));
    if (translation->kind != Translation::Kind::SetRole) {
        if (m_cache.size() >= 2000)
            m_cache.clear();
        m_cache.insert(sql, translation);
    }
    return translation;
}

namespace {

// One statement of a translation prepared on the server, with the types the
// server gave its parameters and the columns it returns.
struct ServerPrepared {
    QByteArray name;
    // In the order of $1, $2 and so on, as the server settled them; parameterText needs them to
    // choose the form of a value.
    std::vector<Oid> paramTypes;
    // Empty for a statement that returns no rows, which is what returnsRows tests.
    std::vector<Oid> columnTypes;
    std::vector<bool> tableColumns; // a table's column (typed by its declaration), or an expression
    QStringList columnNames;
};

// The text form of a value for a parameter of the given type; null for NULL
// (an empty text is NULL, as on Oracle).
std::optional<QByteArray> parameterText(const QVariant& v, Oid type)
{
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // A whole number bound for an integer column must go without fraction or exponent, since
        // the server refuses "1e+06" as an integer. So 5.0 becomes "5", while 2.5 keeps its
        // fraction. Otherwise the shortest digits that read back as the same double are sent.
        const double d = v.toDouble();
        if ((type == Int2Oid || type == Int4Oid || type == Int8Oid) && d == static_cast<double>(static_cast<qint64>(d)))
            return QByteArray::number(static_cast<qint64>(d));
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "1" : "0");
    case QMetaType::QByteArray:
        // An empty blob stays a value here ("\x" with nothing after it); for other parameter types
        // empty bytes are NULL, like an empty text.
        if (type == ByteaOid)
            return QByteArray("\\x") + v.toByteArray().toHex();
        return v.toByteArray().isEmpty() ? std::optional<QByteArray>() : v.toByteArray();
    case QMetaType::QDateTime:
        return dateTimeToDbText(v.toDateTime()).toUtf8();
    case QMetaType::QDate:
        return dateTimeToDbText(QDateTime(v.toDate(), QTime(0, 0))).toUtf8();
    default: {
        QByteArray s = v.toString().toUtf8();
        if (s.isEmpty())
            return std::nullopt;
        return s;
    }
    }
}

// One translated text, ready to run repeatedly. It holds the connection by shared pointer but the
// link by plain pointer, so the connection must call invalidate() on its registered statements
// before the link goes away.
class ServerStatement final : public PreparedStatement {
public:
    ServerStatement(std::shared_ptr<Connection> connection, ServerLink& link, std::shared_ptr<const Translation> translation)
        : m_connection(std::move(connection)), m_link(&link), m_translation(std::move(translation))
    {
        m_prepared.resize(m_translation->statements.size());
        // Compile now so errors in the text surface at prepare time.
        if (m_translation->kind == Translation::Kind::Statement)
            compile(0);
        // Registered last: if compile throws, the destructor does not run, and the connection must
        // not be left with a pointer to a statement that never came to be.
        m_connection->registerStatement(this);
    }

    ~ServerStatement() override
    {
        // The server keeps prepared statements until the session ends, so they are dropped here
        // while it is still open. After invalidate() the link is null and nothing is sent. Results
        // are ignored, because a destructor must not throw.
        if (m_link && m_connection->isOpen()) {
            for (const auto& p : m_prepared) {
                if (p) {
                    const QByteArray sql = "DEALLOCATE " + p->name;
                    PQclear(PQexec(m_link->handle(), sql.constData()));
                }
            }
        }
        invalidate();
        m_connection->unregisterStatement(this);
    }

    // Frees the last result and counts before anything else, so a run that throws leaves no old
    // rows to fetch. COMMIT and ROLLBACK outside a transaction do nothing.
    void execute(const ParamLookup& params) override
    {
        m_connection->checkOpen();
        finish();
        m_rowsAffected = 0;
        m_fetchedBytes = 0;
        Engine::instance().counters().executions++;
        // Read once per execution, so all statements of a block see the same time.
        m_sysdate = dateTimeToDbText(Engine::instance().now()).toUtf8();
        switch (m_translation->kind) {
        case Translation::Kind::Empty:
            return;
        case Translation::Kind::Commit:
            if (m_link->inTransaction())
                m_link->exec("COMMIT");
            return;
        case Translation::Kind::Rollback:
            if (m_link->inTransaction())
                m_link->exec("ROLLBACK");
            return;
        case Translation::Kind::SetRole: {
            const QString password = m_translation->passwordParam.isEmpty()
                ? m_translation->password
                : params(m_translation->passwordParam).toString();
            m_link->setRole(m_translation->role, password);
            return;
        }
        case Translation::Kind::Statement:
            m_result = Result(run(0, params));
            m_row = 0;
            // Only a command without rows sets the count. PQcmdTuples gives an empty text for
            // commands such as CREATE TABLE, which atoi reads as 0.
            if (PQresultStatus(m_result.r) == PGRES_COMMAND_OK)
                m_rowsAffected = std::atoi(PQcmdTuples(m_result.r));
            return;
        case Translation::Kind::Block:
            runBlock(params);
            return;
        }
    }

    // The kind is tested first, because m_prepared has an entry 0 only when the translation has a
    // statement. After invalidate() the entry is null and the answer is false. columnName and
    // declaredType do not check this themselves, so they may be asked only while it is true.
    bool returnsRows() const override
    {
        return m_translation->kind == Translation::Kind::Statement && m_prepared[0] && !m_prepared[0]->columnTypes.empty();
    }

    int columnCount() const override { return returnsRows() ? static_cast<int>(m_prepared[0]->columnTypes.size()) : 0; }

    QString columnName(int column) const override { return m_prepared[0]->columnNames.value(column); }

    QByteArray declaredType(int column) const override
    {
        // As on the embedded database, only a table's column has a declared type;
        // an expression takes the kind of its values.
        if (!m_prepared[0]->tableColumns[static_cast<size_t>(column)])
            return QByteArray();
        switch (m_prepared[0]->columnTypes[static_cast<size_t>(column)]) {
        case BoolOid:
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
        case OidOid:
            return "INTEGER";
        case Float4Oid:
        case Float8Oid:
        case NumericOid:
            return "NUMBER";
        case DateOid:
        case TimestampOid:
        case TimestampTzOid:
            return "DATE";
        case ByteaOid:
            return "BLOB";
        default:
            return "VARCHAR2";
        }
    }

    // Copies the next row of a result that libpq already holds in full. The caller must pass a row
    // of nulls with a cell for each column, as RowStore::appendRow gives: NULL columns are
    // skipped, not written. Returns false when the rows are used up or there is no row result.
    bool fetch(Cell* out, RowStore& store) override
    {
        if (!m_result.r || PQresultStatus(m_result.r) != PGRES_TUPLES_OK || m_row >= PQntuples(m_result.r))
            return false;
        const int n = PQnfields(m_result.r);
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(m_result.r, m_row, i))
                continue;
            const char* text = PQgetvalue(m_result.r, m_row, i);
            const int size = PQgetlength(m_result.r, m_row, i);
            switch (PQftype(m_result.r, i)) {
            case Int2Oid:
            case Int4Oid:
            case Int8Oid:
            case OidOid: {
                qint64 value = 0;
                std::from_chars(text, text + size, value);
                out[i].kind = Cell::Integer;
                out[i].integer = value;
                break;
            }
            case BoolOid:
                out[i].kind = Cell::Integer;
                out[i].integer = text[0] == 't' ? 1 : 0;
                break;
            case Float4Oid:
            case Float8Oid:
            case NumericOid: {
                double value = 0;
                std::from_chars(text, text + size, value);
                out[i].kind = Cell::Real;
                out[i].real = value;
                break;
            }
            // The engine's dates carry a time, so "2024-03-05" is stored as "2024-03-05 00:00:00"
            // and compares equal in form to a timestamp cut to the second.
            case DateOid: {
                const QByteArray withTime = QByteArray(text, size) + " 00:00:00";
                store.setText(out[i], withTime.constData(), static_cast<std::uint32_t>(withTime.size()));
                break;
            }
            // The ISO date style set at logon makes the first 19 characters the date and time:
            // "2024-03-05 14:07:09.123+02" is stored as "2024-03-05 14:07:09", without fraction or
            // zone.
            case TimestampOid:
            case TimestampTzOid:
                // The engine's date form: to the second.
                store.setText(out[i], text, static_cast<std::uint32_t>(std::min(size, 19)));
                break;
            case ByteaOid: {
                // The unescaped bytes belong to libpq's allocator; setBlob copies them, so they
                // can be freed at once with PQfreemem.
                size_t length = 0;
                unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
                if (bytes) {
                    store.setBlob(out[i], reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(length));
                    PQfreemem(bytes);
                }
                break;
            }
            default:
                store.setText(out[i], text, static_cast<std::uint32_t>(size));
                break;
            }
        }
        ++m_row;
        // The rows' bytes as the row store keeps them, against the connection's ceiling.
        qint64 bytes = qint64(sizeof(Cell)) * n;
        // Numbers and nulls cost only their cell. With the 16-byte cell, a row of three columns
        // with one 10-byte text counts 3 * 16 + 10 = 58.
        for (int i = 0; i < n; ++i)
            bytes += out[i].kind == Cell::Text || out[i].kind == Cell::Blob ? out[i].size : 0;
        m_fetchedBytes += bytes;
        // The total covers one execution and starts again at zero in execute. The result is
        // released before the throw, so a further fetch finds no rows.
        if (m_fetchedBytes > m_connection->rowMemoryCeiling()) {
            m_result = Result(nullptr);
            throw EDatabaseError(rowMemoryError(m_connection->rowMemoryCeiling()));
        }
        Engine::instance().counters().rowsFetched++;
        return true;
    }

    void finish() override
    {
        m_result = Result(nullptr);
        m_row = 0;
    }

    int rowsAffected() const override { return m_rowsAffected; }

    // Cuts the statement off from a link that is going away. Nothing is sent to the server; the
    // names are simply forgotten, and a later compile throws instead of using the old pointer.
    void invalidate() override
    {
        finish();
        for (auto& p : m_prepared)
            p.reset();
        m_link = nullptr;
    }

private:
    // Prepares one statement on first use and returns the stored record afterwards. Statements of
    // a block thus come here only when the block reaches them. The slot is filled at the very end,
    // so after a failure it is still empty and the next call starts over with a new name.
    ServerPrepared& compile(size_t index)
    {
        if (!m_link)
            m_connection->checkOpen();
        if (!m_link)
            throw EDatabaseError(QStringLiteral("Database connection is closed"));
        // The record sits behind a unique_ptr, so the reference stays good until invalidate() or
        // destruction.
        if (m_prepared[index])
            return *m_prepared[index];
        const TranslatedSql& sql = m_translation->statements[index];
        // The server infers each parameter's type from where it stands, as Oracle
        // converts a bound text; the clock is a date and the user a text. Where the
        // place says nothing (a parameter alone in a select list, or tested with IS
        // NULL), the parameter is a text.
        std::vector<Oid> types;
        for (const BindSlot& slot : sql.binds)
            types.push_back(slot.kind == BindSlot::Kind::Sysdate ? Oid(TimestampOid)
                                                                 : slot.kind == BindSlot::Kind::User ? Oid(TextOid) : Oid(0));
        auto p = std::make_unique<ServerPrepared>();
        p->name = m_link->nextStatementName();
        for (size_t attempt = 0;; ++attempt) {
            Result r(PQprepare(m_link->handle(), p->name.constData(), sql.sql.constData(), static_cast<int>(types.size()),
                types.data()));
            if (r.ok())
                break;
            const char* state = PQresultErrorField(r.r, PG_DIAG_SQLSTATE);
            const QString message = serverError(m_link->handle(), r.r);
            if (state && qstrcmp(state, "42P18") == 0 && attempt < types.size()) {
                // "could not determine data type of parameter $n"
                const qsizetype at = message.lastIndexOf(QLatin1Char('$'));
                const int number = at >= 0 ? message.mid(at + 1).toInt() : 0;
                // Takes the parameter's number from the end of the message: "$2" points to
                // types[1]. Only an entry still at 0 is changed to text, so each retry settles one
                // more parameter and the loop must end; anything else is reported as it stands.
                if (number >= 1 && static_cast<size_t>(number) <= types.size() && types[size_t(number) - 1] == 0) {
                    types[size_t(number) - 1] = TextOid;
                    continue;
                }
            }
            throw EDatabaseError(message);
        }
        Engine::instance().counters().prepares++;
        Result d(PQdescribePrepared(m_link->handle(), p->name.constData()));
        if (!d.ok())
            throw EDatabaseError(serverError(m_link->handle(), d.r));
        for (int i = 0; i < PQnparams(d.r); ++i)
            p->paramTypes.push_back(PQparamtype(d.r, i));
        for (int i = 0; i < PQnfields(d.r); ++i) {
            p->columnTypes.push_back(PQftype(d.r, i));
            // The server gives no table for an expression, and declaredType then reports no type.
            p->tableColumns.push_back(PQftable(d.r, i) != InvalidOid);
            // Oracle names an unquoted column in capitals; the server in small letters.
            QString name = QString::fromUtf8(PQfname(d.r, i));
            // "order_no" becomes "ORDER_NO", whereas a name with any capital, such as "Total",
            // must have been quoted and is left alone.
            if (name == name.toLower())
                name = name.toUpper();
            p->columnNames.append(name);
        }
        m_prepared[index] = std::move(p);
        return *m_prepared[index];
    }

    // Binds and runs one statement; the caller owns the returned result, which is always a
    // success, and must wrap it in a Result. Failures are thrown after the message is read and the
    // result cleared.
    PGresult* run(size_t index, const ParamLookup& params)
    {
        ServerPrepared& p = compile(index);
        const TranslatedSql& sql = m_translation->statements[index];
        std::vector<std::optional<QByteArray>> texts;
        texts.reserve(sql.binds.size());
        for (size_t i = 0; i < sql.binds.size(); ++i) {
            const BindSlot& slot = sql.binds[i];
            switch (slot.kind) {
            case BindSlot::Kind::Sysdate:
                texts.emplace_back(m_sysdate);
                break;
            case BindSlot::Kind::User:
                texts.emplace_back(m_link->user().toUtf8());
                break;
            case BindSlot::Kind::Param:
                texts.push_back(parameterText(params(slot.name), i < p.paramTypes.size() ? p.paramTypes[i] : 0));
                break;
            }
        }
        // Built only once texts is complete, as these point into its byte arrays. A null pointer
        // is how libpq is told NULL.
        std::vector<const char*> values;
        for (const auto& t : texts)
            values.push_back(t ? t->constData() : nullptr);
        PGresult* result = PQexecPrepared(m_link->handle(), p.name.constData(), static_cast<int>(values.size()),
            values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const QString message = serverError(m_link->handle(), result);
            PQclear(result);
            throw EDatabaseError(message);
        }
        return result;
    }

    // The statements one by one, all or none: inside the caller's transaction a
    // savepoint, else a transaction of their own.
    void runBlock(const ParamLookup& params)
    {
        // Decided once, before BEGIN changes the answer, so that the block is closed the same way
        // it was opened.
        const bool nested = m_link->inTransaction();
        m_link->exec(nested ? "SAVEPOINT velka_block" : "BEGIN");
        try {
            for (size_t i = 0; i < m_prepared.size(); ++i) {
                Result r(run(i, params));
                // Counts add up over the block: updates of 3 and 2 rows give 5. Rows returned by a
                // statement in a block are dropped with its result.
                if (PQresultStatus(r.r) == PGRES_COMMAND_OK)
                    m_rowsAffected += std::atoi(PQcmdTuples(r.r));
            }
        } catch (...) {
            // ROLLBACK TO undoes the work but leaves the savepoint standing, hence the RELEASE
            // after it. The caller's transaction goes on with its earlier work intact.
            PQclear(PQexec(m_link->handle(), nested ? "ROLLBACK TO velka_block; RELEASE velka_block" : "ROLLBACK"));
            throw;
        }
        m_link->exec(nested ? "RELEASE velka_block" : "COMMIT");
    }

    std::shared_ptr<Connection> m_connection;
    ServerLink* m_link;
    std::shared_ptr<const Translation> m_translation;
    std::vector<std::unique_ptr<ServerPrepared>> m_prepared;
    Result m_result{nullptr};
    int m_row = 0;
    qint64 m_fetchedBytes = 0; // this execution's fetched rows
    QByteArray m_sysdate;
    int m_rowsAffected = 0;
};

} // namespace

// Prepares a plain statement at once, so an error in its text is thrown from here; a block's
// statements are checked only when they run.
std::unique_ptr<PreparedStatement> prepareServerStatement(
    std::shared_ptr<Connection> connection, ServerLink& link, std::shared_ptr<const Translation> translation)
{
    return std::make_unique<ServerStatement>(std::move(connection), link, std::move(translation));
}

} // namespace velka::db
