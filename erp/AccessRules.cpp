/*
 * Decides whether a session may perform each action SQLite asks about while it compiles a
 * statement. authorizeAction sorts the action codes and hands those that concern an object to a
 * Decision, which weighs the session's AccessState against the grants parsed once from the
 * built-in privilege text. Names are turned to capitals before they are compared, and an action
 * code not listed is refused. localNameOfView is a separate text check, which finds a name defined
 * inside a statement that equals the name of a known view.
 */
#include "erp/AccessRules.h"

#include "erp/ErpSession.h"
#include "erp/Schema.h"
#include "erp/Sqlite.h"
#include "platform/db/SqlLexer.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace velka::erp {

namespace {

// A null pointer, which SQLite passes for arguments that do not apply, becomes a null string.
QString upper(const char* s)
{
    return s ? QString::fromUtf8(s).toUpper() : QString();
}

// Null counts as not local, so callers that treat an unqualified name differently must test for
// null themselves.
bool isLocalSchema(const char* database)
{
    return database && (sqlite3_stricmp(database, "main") == 0 || sqlite3_stricmp(database, "temp") == 0);
}

// The comparison is exact, so the name must already be in capitals. Both the older and the newer
// SQLite names of the schema table are listed.
bool isCatalog(const QString& table)
{
    return table == QLatin1String("SQLITE_MASTER") || table == QLatin1String("SQLITE_SCHEMA")
        || table == QLatin1String("SQLITE_TEMP_MASTER") || table == QLatin1String("SQLITE_TEMP_SCHEMA");
}

// The package routine behind a SQL function name: its schema and the object that
// EXECUTE is granted on (the package, or the routine itself when it has none).
struct RoutineObject {
    QString schema;
    QString object;
};

// Built on the first call and kept, keyed by the SQL function name in capitals.
const QHash<QString, RoutineObject>& routineObjects()
{
    static const QHash<QString, RoutineObject> map = [] {
        QHash<QString, RoutineObject> m;
        for (const auto& r : packageRoutines()) {
            const QStringList parts = QString::fromLatin1(r.oracleName).split(QLatin1Char('.'));
            // Only the first two parts are kept: A.B.C gives schema A and object B, the package,
            // while A.B gives schema A and the routine B itself. A name without a dot gets no
            // entry, so Decision::function treats it like a built-in.
            if (parts.size() >= 2)
                m.insert(QString::fromLatin1(r.sqliteName).toUpper(), {parts[0], parts[1]});
        }
        return m;
    }();
    return map;
}

// Virtual tables that expose storage or the connection's internals rather than data.
bool isRawStorageTable(const QString& table)
{
    return table.startsWith(QLatin1String("PRAGMA_")) || table == QLatin1String("DBSTAT")
        || table == QLatin1String("SQLITE_DBPAGE") || table == QLatin1String("SQLITE_STMT")
        || table == QLatin1String("FTS3TOKENIZE");
}

// Pragmas that only report a value and take no argument.
bool isReadOnlyPragma(const QString& name)
{
    static const QSet<QString> names = {
        QStringLiteral("ENCODING"), QStringLiteral("USER_VERSION"), QStringLiteral("APPLICATION_ID"),
        QStringLiteral("SCHEMA_VERSION"), QStringLiteral("DATA_VERSION"), QStringLiteral("FOREIGN_KEYS"),
        QStringLiteral("PAGE_SIZE"), QStringLiteral("PAGE_COUNT"), QStringLiteral("FREELIST_COUNT"),
        QStringLiteral("COMPILE_OPTIONS"), QStringLiteral("COLLATION_LIST"), QStringLiteral("FUNCTION_LIST")};
    return names.contains(name);
}

// Answers the questions for one session. It keeps a reference to the AccessState, not a copy, so
// it must not outlive it; authorizeAction creates one for each call.
class Decision {
public:
    explicit Decision(const AccessState& state) : m_state(state) {}

    // Reading a column (or, with an empty column, just naming a table) of schema.table.
    bool read(const QString& table, const char* database, const char* context) const
    {
        // Tested before anything that looks at the administrator flag, so these tables are refused
        // to the administrator as well.
        if (isRawStorageTable(table))
            return false;
        if (!database) {
            // An unqualified name SQLite did not tie to a schema: find where it resolves.
            if (table == QLatin1String("DUAL"))
                return true;
            // A name in the map is judged under the schema it maps to; a name that is not there
            // may be read. The write rule does the opposite and refuses an unknown name.
            const auto it = m_state.unqualified.constFind(table);
            return it == m_state.unqualified.constEnd() || readErp(it.value(), table, context);
        }
        if (isLocalSchema(database))
            return true; // main is empty; temp holds DUAL; nobody but the administrator creates anything there
        // A schema that is neither local nor ERP is refused for everyone, because the
        // administrator test comes later, in readErp.
        if (!isErpSchema(database))
            return false;
        return readErp(upper(database), table, context);
    }

    // The privilege must be the capital keyword used in the grant keys, such as "INSERT", because
    // the look-up does not change its case.
    bool write(const QString& table, const char* database, const char* privilege) const
    {
        if (m_state.administrator)
            return true;
        // SQLite asks this when it first sets up a built-in table-valued function (json_each,
        // dbstat, ...), whose use is decided on its reads; the schema table itself cannot be
        // changed by any statement (no writable_schema, defensive mode).
        if (database && sqlite3_stricmp(database, "main") == 0 && isCatalog(table)
            && qstrcmp(privilege, "UPDATE") == 0)
            return true;
        QString schema = upper(database);
        // With no schema given, the name must resolve through the map; without an entry there is
        // no schema to look up a grant for, so the write is refused.
        if (!database) {
            const auto it = m_state.unqualified.constFind(table);
            if (it == m_state.unqualified.constEnd())
                return false;
            schema = it.value();
        }
        if (!isErpSchema(schema.toUtf8().constData()))
            return false; // main and temp hold nothing an ordinary user may change
        return ObjectPrivileges::role().granted(schema, table, privilege, m_state.roleEnabled);
    }

    bool function(const QString& name) const
    {
        // Refused before the administrator test, so no session may call these two directly.
        if (name == QLatin1String("FTS3_TOKENIZER") || name == QLatin1String("LOAD_EXTENSION"))
            return false;
        const auto it = routineObjects().constFind(name);
        if (it == routineObjects().constEnd())
            return true; // built-ins, the engine's Oracle functions, RAISE_APPLICATION_ERROR
        return m_state.administrator
            || ObjectPrivileges::role().granted(it->schema, it->object, "EXECUTE", m_state.roleEnabled);
    }

    bool pragma(const QString& name, const char* argument, const char* database) const
    {
        if (database && !isLocalSchema(database) && !isErpSchema(database))
            return false;
        const bool erp = database && isErpSchema(database);
        if (erp && !m_state.administrator && !m_state.roleEnabled)
            return false; // nothing of an ERP schema before the role
        if (!argument)
            return isReadOnlyPragma(name);
        // The column list of one table the session may read, in a named schema.
        if (name == QLatin1String("TABLE_INFO") || name == QLatin1String("TABLE_XINFO")) {
            if (!database)
                return false; // unqualified, SQLite would look through every schema
            // In main or temp the column list is open; in an ERP schema it needs the same right as
            // reading the table. The context is null because the table is named directly, not
            // through a view.
            return !erp || readErp(upper(database), upper(argument), nullptr);
        }
        return false;
    }

    bool administrator() const { return m_state.administrator; }

private:
    // The order is administrator, catalog, view, then the table's own grant. The first three can
    // settle the matter early, and a view that does not qualify still leaves the table's own
    // SELECT grant to decide.
    bool readErp(const QString& schema, const QString& table, const char* context) const
    {
        if (m_state.administrator)
            return true;
        const ObjectPrivileges& privileges = ObjectPrivileges::role();
        // The schema tables follow the role switch directly; no entry in the grant list is looked
        // up for them.
        if (isCatalog(table))
            return m_state.roleEnabled;
        // SQLite passes here the name of the innermost view or trigger that causes the access.
        // With SELECT granted on that view, its underlying tables need no grant of their own.
        if (context) {
            // Read on behalf of a view: the view's own privilege was checked where it is named.
            const auto view = m_state.views.constFind(upper(context));
            if (view != m_state.views.constEnd()
                && privileges.granted(view.value(), upper(context), "SELECT", m_state.roleEnabled))
                return true;
        }
        return privileges.granted(schema, table, "SELECT", m_state.roleEnabled);
    }

    const AccessState& m_state;
};

} // namespace

// The text is parsed on the first call and the result shared from then on. If parsing throws, the
// static stays unset and the next call tries again.
const ObjectPrivileges& ObjectPrivileges::role()
{
    static const ObjectPrivileges privileges = parse(QString::fromUtf8(detail::privilegesText));
    return privileges;
}

bool ObjectPrivileges::granted(const QString& schema, const QString& object, const char* privilege,
                               bool roleEnabled) const
{
    // The key has the form SCHEMA.OBJECT:PRIVILEGE, exactly as parse stores it, so both places
    // must change together. Grants to PUBLIC count even before the role is enabled.
    const QString key = schema.toUpper() + QLatin1Char('.') + object.toUpper() + QLatin1Char(':') + QLatin1String(privilege);
    return m_public.contains(key) || (roleEnabled && m_grants.contains(key));
}

QList<ObjectPrivileges::Grant> ObjectPrivileges::grants() const
{
    // Role grants come first and PUBLIC ones after, each group sorted, because the order of a QSet
    // is not defined.
    QList<Grant> result;
    for (const bool toPublic : {false, true}) {
        QStringList keys((toPublic ? m_public : m_grants).values());
        keys.sort();
        for (const QString& key : keys) {
            // Takes the key apart again. For VELKA.EMPRESA:SELECT the dot is at 5 and the colon at
            // 13, so the object is the 7 characters from position 6. The pattern in parse allows
            // neither sign within a name, so the split is unambiguous.
            const qsizetype dot = key.indexOf(QLatin1Char('.'));
            const qsizetype colon = key.lastIndexOf(QLatin1Char(':'));
            result.append({key.left(dot), key.mid(dot + 1, colon - dot - 1), key.mid(colon + 1), toPublic});
        }
    }
    return result;
}

ObjectPrivileges ObjectPrivileges::parse(const QString& text)
{
    // Anchored at both ends: one object per statement, one of two grantees, and nothing after the
    // grantee, so an added WITH GRANT OPTION would not match.
    static const QRegularExpression grant(
        QStringLiteral("^GRANT\\s+([A-Z, ]+?)\\s+ON\\s+([A-Z0-9_$#]+)\\.([A-Z0-9_$#]+)\\s+TO\\s+(VELKA_USER|PUBLIC)$"),
        QRegularExpression::CaseInsensitiveOption);
    QString code;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Comments go before the text is split at semicolons, so a semicolon inside a comment
        // cannot end a statement. The space added after each line keeps words on neighbouring
        // lines apart.
        const qsizetype comment = line.indexOf(QLatin1String("--"));
        code += (comment < 0 ? line : line.left(comment)) + QLatin1Char(' ');
    }
    ObjectPrivileges result;
    for (const QString& statement : code.split(QLatin1Char(';'))) {
        const QString s = statement.simplified();
        if (s.isEmpty())
            continue;
        const auto m = grant.match(s);
        // A statement that does not match stops the parse instead of being skipped, so a grant
        // cannot go missing unnoticed.
        if (!m.hasMatch())
            sql::raise(QStringLiteral("Privileges of the ERP database: cannot read \"%1\"").arg(s));
        QSet<QString>& grants = m.captured(4).toUpper() == QLatin1String("PUBLIC") ? result.m_public : result.m_grants;
        // One statement may list several privileges: "SELECT, INSERT" gives two keys for the same
        // object. The set absorbs repeated grants.
        for (const QString& privilege : m.captured(1).split(QLatin1Char(','))) {
            grants.insert(m.captured(2).toUpper() + QLatin1Char('.') + m.captured(3).toUpper()
                                   + QLatin1Char(':') + privilege.trimmed().toUpper());
        }
    }
    return result;
}

// Looks for the form name AS ( that a WITH clause uses and returns the first such name that is
// also a known view, in capitals, or an empty string. The clash matters because readErp recognises
// a view by the context name alone.
QString localNameOfView(const AccessState& state, const QString& sqliteText)
{
    std::vector<db::sql::Token> tokens;
    // With spaces and comments dropped, tokens that belong together are direct neighbours and can
    // be reached by index.
    for (db::sql::Token& t : db::sql::tokenize(sqliteText)) {
        if (t.kind != db::sql::TokenKind::Space && t.kind != db::sql::TokenKind::Comment)
            tokens.push_back(std::move(t));
    }
    // Accepts a plain word or a quoted name, whose outer quotes are removed and doubled ones
    // halved: "a""b" becomes A"B. A negative index gives an empty name, which the walk back below
    // relies on.
    const auto nameAt = [&](qsizetype k) -> QString {
        if (k < 0)
            return {};
        const db::sql::Token& t = tokens[size_t(k)];
        if (t.kind == db::sql::TokenKind::Word)
            return t.text.toUpper();
        if (t.kind == db::sql::TokenKind::QuotedIdent && t.text.size() >= 2)
            return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\"")).toUpper();
        return {};
    };
    const qsizetype n = qsizetype(tokens.size());
    for (qsizetype i = 1; i < n; ++i) {
        if (!tokens[size_t(i)].isWord("AS"))
            continue;
        // Steps over the optional MATERIALIZED or NOT MATERIALIZED. The opening bracket required
        // afterwards rules out a plain alias such as x AS y.
        qsizetype j = i + 1;
        if (j < n && tokens[size_t(j)].isWord("NOT"))
            ++j;
        if (j < n && tokens[size_t(j)].isWord("MATERIALIZED"))
            ++j;
        if (j >= n || !tokens[size_t(j)].isSymbol("("))
            continue;
        // Before AS: the name, perhaps followed by its column list, perhaps in [ ] or ` `.
        qsizetype k = i - 1;
        // Walks back over the column list to its matching bracket. In V(a, b) AS ( the walk starts
        // at the closing bracket, stops at the opening one, and one more step lands on V.
        // Unbalanced brackets take k below zero, which gives no name.
        if (tokens[size_t(k)].isSymbol(")")) {
            int depth = 0;
            for (; k >= 0; --k) {
                if (tokens[size_t(k)].isSymbol(")"))
                    ++depth;
                else if (tokens[size_t(k)].isSymbol("(") && --depth == 0)
                    break;
            }
            --k;
        }
        if (k >= 1 && (tokens[size_t(k)].isSymbol("]") || tokens[size_t(k)].isSymbol("`")))
            --k;
        const QString name = nameAt(k);
        if (!name.isEmpty() && state.views.contains(name))
            return name;
    }
    return {};
}

int authorizeAction(const AccessState& state, int action, const char* arg3, const char* arg4, const char* database,
                    const char* context)
{
    // While the engine sets the connection up, and inside a package routine, nothing is refused.
    if (!state.sealed || state.routineDepth > 0)
        return SQLITE_OK;
    const Decision d(state);
    bool allowed = false;
    switch (action) {
    // These actions name no table. The tables a SELECT uses are reported separately as reads and
    // judged there.
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        allowed = true;
        break;
    case SQLITE_READ:
        // The column in arg4 is not passed on, so read rights are decided for the whole table.
        allowed = d.read(upper(arg3), database, context);
        break;
    case SQLITE_INSERT:
        allowed = d.write(upper(arg3), database, "INSERT");
        break;
    case SQLITE_UPDATE:
        allowed = d.write(upper(arg3), database, "UPDATE");
        break;
    case SQLITE_DELETE:
        allowed = d.write(upper(arg3), database, "DELETE");
        break;
    case SQLITE_FUNCTION:
        allowed = d.function(upper(arg4));
        break;
    case SQLITE_PRAGMA:
        allowed = d.pragma(upper(arg3), arg4, database);
        break;
    // Changes to the schema need the administrator flag; no grant in the privilege text can allow
    // them.
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        allowed = d.administrator();
        break;
    default:
        // ATTACH, DETACH (and so VACUUM), virtual table creation, anything newer.
        allowed = false;
        break;
    }
    // SQLITE_DENY makes the whole statement fail to compile, whereas SQLITE_IGNORE would let it
    // run with NULL in place of a refused column.
    return allowed ? SQLITE_OK : SQLITE_DENY;
}

} // namespace velka::erp
