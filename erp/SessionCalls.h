#pragma once
// The calls a client makes on its ERP database session, whichever program it is
// (the plug-in's data module, the host program, velka-report, velka-sql): the
// role, the language settings and the current company. Each runs one statement
// through the engine on the database named databaseName of the session named
// sessionName (empty: the default session) and throws EDatabaseError when the
// database refuses it.
#include <QString>

namespace velka::db {
class TDatabase;
}

namespace velka::erp {

// The role of the ERP's users.
inline const QString kErpRole = QStringLiteral("VELKA_USER");

// True when text may stand inside SET ROLE ... IDENTIFIED BY "...": plain ASCII
// letters, digits and underscores, at least one. The statement takes no bind
// variable on the ERP's server, so nothing else may enter its text.
bool isPlainRoleText(const QString& text);

// SET ROLE role IDENTIFIED BY "password". Throws velka::Exception, before any
// statement runs, when role or password is not plain (isPlainRoleText).
void enableRole(const QString& databaseName, const QString& role, const QString& password,
                const QString& sessionName = {});
// The same on a connected TDatabase (its name and session).
void enableRole(const db::TDatabase& database, const QString& role, const QString& password);

// BEGIN VELKA.SET_NLS_PARAMETERS; END; — the session's language settings.
void setLanguageSettings(const QString& databaseName, const QString& sessionName = {});

// BEGIN VELKA.PKG_VELKA.SET_EMPRESA(:empresa); END; — the session's company.
void setCompany(const QString& databaseName, double company, const QString& sessionName = {});

} // namespace velka::erp
