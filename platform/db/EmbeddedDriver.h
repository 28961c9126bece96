#pragma once
// The contract between the database engine and an embedded (SQLite) database
// that stands in for the ERP's Oracle database.
//
// The engine opens a Qt SQL "QSQLITE" connection on an in-memory main database,
// takes its sqlite3 handle and asks the registered driver to prepare it: attach
// the schema files, check the login, register the package routines as SQLite
// application-defined functions. Before open() the engine has already turned
// off SQLite's double-quoted-string fallback, registered its own Oracle
// built-ins ("ora_*") and created the DUAL view (TEMP); after open() it runs no
// set-up statement of its own, so the driver may install an authorizer that
// refuses schema changes from then on.
// The dialect adapter then asks the session which Oracle names are routines, so
// that `VELKA_FIN.VALOR_INDICE(...)` or a procedure call inside BEGIN ... END;
// reaches the C++ implementation.
#include "platform/db/DbExport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QCollator;
struct sqlite3;

namespace velka::db {

// One package function or procedure implemented in C++ on the connection.
struct RoutineInfo {
    QString sqliteName; // the name registered with sqlite3_create_function_v2
    int argCount = 0;   // -1: any number
    bool procedure = false; // procedures are only called as statements of a BEGIN ... END; block
};

// The per-connection state of an embedded database session (current company,
// language settings, role enabled, connected user). Owned by the engine's
// connection object; lives exactly as long as the sqlite3 handle.
class VELKA_DB_EXPORT EmbeddedSession {
public:
    virtual ~EmbeddedSession();

    // The connected user, upper case (Oracle's USER).
    virtual QString user() const = 0;

    // The routine registered for an Oracle name, matched without regard to case.
    // The name is given as written, with its schema and package parts joined by
    // dots ("VELKA_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO",
    // "VELKA.PKG_VELKA.GET_EMPRESA"). Names it does not know return nullopt and
    // are left to SQLite as schema.table.column references.
    virtual std::optional<RoutineInfo> findRoutine(const QString& qualifiedName) const = 0;

    // SET ROLE role IDENTIFIED BY password. Throws EDatabaseError with Oracle's
    // message when the role does not exist or the password is wrong. The password
    // is never logged or kept.
    virtual void setRole(const QString& role, const QString& password) = 0;

    // Judges a statement's text (the adapter's output) before SQLite compiles it,
    // for what the compiled form cannot show: the authorizer is told which tables
    // a statement reads, not which names the statement itself gives them. Throws
    // EDatabaseError to refuse the statement; by default accepts every text.
    virtual void checkStatement(const QByteArray& sqliteText) const { (void)sqliteText; }

    // The dictionary order of text that the session's language settings ask
    // for, or nullptr for byte order (the settings not set). The dialect
    // adapter's ORDER BY keys and text comparisons follow it.
    virtual const QCollator* linguisticSort() const { return nullptr; }

    // The database as messages name it ("... is not supported by the embedded database").
    virtual QString engineName() const { return QStringLiteral("the embedded database"); }

    // Prepares `handle`, a fresh connection the engine set up as it sets up its own,
    // as a second session of this one: the same database, user and rights, without a
    // new login. The engine runs parts of one statement on it at the same time, on
    // another thread, so the sibling shares no mutable state with this session.
    // nullptr: the driver offers no siblings (the engine then runs statements whole).
    // Throws EDatabaseError when the database cannot be opened again.
    virtual std::unique_ptr<EmbeddedSession> openSibling(sqlite3* handle) const
    {
        (void)handle;
        return nullptr;
    }

    // Gives a sibling opened by openSibling() this session's current settings
    // (company, role enabled, language settings). Called before each use of the sibling.
    virtual void updateSibling(EmbeddedSession& sibling) const { (void)sibling; }
};

// Connection parameters as name=value lines ("SERVER NAME" is the database folder,
// "USER NAME", "PASSWORD"), the same list a TDatabase carries.
using ConnectionParams = QStringList;

class VELKA_DB_EXPORT EmbeddedDriver {
public:
    virtual ~EmbeddedDriver();

    // Prepares a freshly opened SQLite connection. Throws EDatabaseError on a bad
    // login ("ORA-01017: invalid username/password; logon denied") or a missing folder.
    virtual std::unique_ptr<EmbeddedSession> open(sqlite3* handle, const ConnectionParams& params) = 0;
};

// The driver is registered once per process by the embedded database's module
// (erp/), under a driver name ("ORACLE" for the ERP database), compared without
// regard to case. Registering nullptr removes a driver.
VELKA_DB_EXPORT void registerEmbeddedDriver(const QString& driverName, std::shared_ptr<EmbeddedDriver> driver);
VELKA_DB_EXPORT std::shared_ptr<EmbeddedDriver> embeddedDriver(const QString& driverName);

} // namespace velka::db
