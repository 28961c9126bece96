#pragma once
// The access rules of the embedded ERP database, applied by SQLite's authorizer
// while a statement is compiled (so a refused statement never runs and has no
// side effect: no row changed, no file created).
//
// - Object privileges of the role VELKA_USER: schema/privileges.sql, as the owner
//   of the ERP schemas grants them (SELECT on what the system reads, writes only
//   on what the system writes, EXECUTE on the package routines).
// - The administrator account has every object privilege and may change schemas.
// - Before the role is enabled an ordinary user reaches nothing of the ERP
//   schemas, also through unqualified names.
// - For everybody, once the connection is set up: no ATTACH or DETACH (so neither
//   VACUUM nor VACUUM INTO, which attach their target), no PRAGMA that changes
//   anything or names an object it may not read, no table-valued pragma functions
//   or other raw-storage virtual tables, no fts3_tokenizer, no extension loading.
//   Package routines run with their owner's rights.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace velka::erp {

// What the authorizer knows of one connection.
struct AccessState {
    bool sealed = false;        // set up: from now on the rules hold
    bool administrator = false; // the administrator account
    bool roleEnabled = false;   // VELKA_USER enabled
    int routineDepth = 0;       // > 0 while a package routine runs (owner's rights)
    // Upper-case table or view name -> the first ERP schema (in attach order) that holds
    // it: where SQLite resolves an unqualified name that temp and main do not hold.
    QHash<QString, QString> unqualified;
    // Upper-case view name -> its ERP schema. Reads made on behalf of a view the role may
    // select are checked against the view alone (the view runs with its owner's rights).
    QHash<QString, QString> views;
};

class ObjectPrivileges {
public:
    // The grants of schema/privileges.sql, read once.
    static const ObjectPrivileges& role();

    // privilege: "SELECT", "INSERT", "UPDATE", "DELETE" or "EXECUTE"; names compared
    // without regard to case. object is a table, view, package or stand-alone routine.
    // Grants to PUBLIC hold for every user; those to VELKA_USER only with the role enabled.
    bool granted(const QString& schema, const QString& object, const char* privilege, bool roleEnabled) const;

    struct Grant {
        QString schema;    // upper case
        QString object;    // upper case
        QString privilege; // SELECT, INSERT, UPDATE, DELETE or EXECUTE
        bool toPublic = false;
    };
    // Every grant of the file, sorted (the server's grants are made from them).
    QList<Grant> grants() const;

    // Parses GRANT ... ON SCHEMA.OBJECT TO VELKA_USER|PUBLIC; lines (comments with --).
    // Throws EDatabaseError on a line it does not understand.
    static ObjectPrivileges parse(const QString& text);

private:
    QSet<QString> m_grants; // "SCHEMA.OBJECT:PRIVILEGE", upper case: to VELKA_USER
    QSet<QString> m_public; // to PUBLIC
};

// The first name that a statement's text gives one of its own tables (a common
// table expression: WITH name [(columns)] AS [[NOT] MATERIALIZED] (...)) and that is
// also the name of an ERP view, upper case; empty when there is none. SQLite tells
// the authorizer on whose behalf a table is read by the name in the FROM clause,
// the same for a view and for a table of the statement's own; reads on behalf of
// a view are judged by the view's privilege, so such a statement is refused
// whole. A window named like a view (WINDOW name AS (...)) is refused with it.
QString localNameOfView(const AccessState& state, const QString& sqliteText);

// The authorizer's decision (SQLITE_OK or SQLITE_DENY) for one action of a statement
// being compiled; the arguments are those of sqlite3_set_authorizer's callback.
int authorizeAction(const AccessState& state, int action, const char* arg3, const char* arg4, const char* database,
                    const char* context);

} // namespace velka::erp
