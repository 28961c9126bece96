#pragma once
// The per-connection state of the embedded ERP database and its gate on the ERP
// schemas.
//
// The connection's package routines are SQLite application-defined functions
// whose user data is the connection's SessionState. The state is kept alive by
// SQLite itself (an anchor function owns a reference and drops it when the
// connection closes), so a routine can never see a freed state, whatever the
// order in which the engine tears things down. The ErpSession object is the
// engine-facing side: destroying it finalizes the routines' cached statements
// (which must happen before the SQLite handle is closed) and makes the routines
// fail from then on.
//
// Access: SQLite's authorizer applies the rules of AccessRules.h while each
// statement is compiled: nothing of the ERP schemas (VELKA, VELKA_FIN, ...) until
// the role VELKA_USER is enabled with its password, then the role's object
// privileges; the administrator account has them all.
#include "erp/AccessRules.h"
#include "erp/Passwords.h"
#include "erp/Sqlite.h"
#include "platform/db/EmbeddedDriver.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>

class QCollator;
struct sqlite3;
struct sqlite3_stmt;

namespace velka::erp {

struct SessionState {
    sqlite3* db = nullptr;
    bool alive = true;
    QString folder;                       // the database folder
    QString user;                         // upper case
    QHash<QString, PasswordHash> roles;   // roles granted to the user, by upper-case name
    QString enabledRole;                  // empty: none enabled
    AccessState access;                   // what the authorizer decides on
    QVariant company;                     // the current company; null until set
    bool nlsParametersSet = false;
    // The dictionary order the language settings set (Brazilian Portuguese);
    // null until they are set.
    std::shared_ptr<const QCollator> linguisticSort;
    // The package routines' last date argument as given and in the stored form.
    QByteArray lastDateText;
    QByteArray lastStoredDate;
    // Prepared statements of the package routines, by their (static) text.
    std::unordered_map<const char*, sql::StatementPtr> statements;

    bool roleEnabled() const { return !enabledRole.isEmpty(); }
    // The cached statement for a static SQL text, prepared on first use.
    sqlite3_stmt* statement(const char* sqlText);
};

// A package function or procedure of the ERP database, implemented in C++.
struct RoutineDefinition {
    const char* oracleName; // upper case, schema and package parts joined by dots
    const char* sqliteName;
    int argCount;
    bool procedure;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

// Every routine the ERP database registers on a connection (PackageRoutines.cpp).
const std::vector<RoutineDefinition>& packageRoutines();

class ErpSession final : public db::EmbeddedSession {
public:
    // Registers the routines, DUAL and the access gate on a connection whose
    // schemas (those of folder) are attached and whose login was checked. From
    // then on the connection's statements obey the access rules.
    ErpSession(sqlite3* db, QString folder, QString user, QHash<QString, PasswordHash> roles,
               bool administrator = false);
    ~ErpSession() override;
    ErpSession(const ErpSession&) = delete;
    ErpSession& operator=(const ErpSession&) = delete;

    QString user() const override { return m_state->user; }
    std::optional<db::RoutineInfo> findRoutine(const QString& qualifiedName) const override;
    void setRole(const QString& role, const QString& password) override;
    // Refuses (ORA-01031) a statement that names a table of its own like an ERP view.
    void checkStatement(const QByteArray& sqliteText) const override;
    const QCollator* linguisticSort() const override { return m_state->linguisticSort.get(); }
    std::unique_ptr<db::EmbeddedSession> openSibling(sqlite3* handle) const override;
    void updateSibling(db::EmbeddedSession& sibling) const override;

    bool roleEnabled() const { return m_state->roleEnabled(); }
    bool isAdministrator() const { return m_state->access.administrator; }
    QVariant currentCompany() const { return m_state->company; }
    bool nlsParametersSet() const { return m_state->nlsParametersSet; }
    sqlite3* handle() const { return m_state->db; }

private:
    void installAuthorizer();
    std::shared_ptr<SessionState> m_state;
};

} // namespace velka::erp
