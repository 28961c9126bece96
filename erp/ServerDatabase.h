#pragma once
// The ERP database on a PostgreSQL server: the same six schemas as the embedded
// database, generated from the same schema files (erp/schema/*.sql), the package
// routines as server functions (erp/server/routines.sql), users as login roles
// with SCRAM passwords and the role VELKA_USER with the object privileges of the
// access rules (erp/server/access.sql and serverGrantSql()).
#include "erp/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velka::erp {

// The DDL of one schema file in the server's form: the declared types become the
// server's (INTEGER integer, REAL numeric, DATE timestamp(0), VARCHAR2 varchar,
// BLOB bytea); names stay as written (the server folds them to small letters).
// The statements are run with the schema first on the search path.
QByteArray serverSchemaSql(const QByteArray& embeddedSchemaSql);

// The grants of the role velka_user and of PUBLIC on the ERP schemas: exactly those
// of erp/schema/privileges.sql, which the embedded database's authorizer enforces
// (every other table and function privilege withdrawn).
QByteArray serverGrantSql();

// The grants of the administrator account on the server: every privilege on the
// ERP's schemas, their tables and routines (it logs on without the role).
QByteArray serverAdministratorGrantSql(const QString& administrator);

// Creates the database named by address's dbname on the server and loads it
// from an embedded database folder (every table, every row), with the folder's
// users and role from its settings file; withAdministrator also makes the login
// of the settings file's [administration] account, with the grants above.
// adminAddress is a libpq address of a role allowed to create databases and
// roles (its password from the libpq password file, never from the command
// line). A login role that exists already gets the folder's password. Returns
// the roles it created. Throws velka::Exception with the server's reason; a load
// that fails once the database exists drops it and the roles it created. The
// role's password hash uses hashIterations.
QStringList createServerDatabase(const QString& adminAddress, const QString& sourceFolder, int hashIterations = 10000,
                                 bool withAdministrator = false);

// Drops the roles (as createServerDatabase returned them) that no database uses;
// one still in use stays. Throws velka::Exception when the server cannot be reached.
void dropServerRoles(const QString& adminAddress, const QStringList& roles);

// Creates the database named by adminAddress's dbname as createServerDatabase does,
// with no users and a fresh database's own rows, the role VELKA_USER's password
// hashed with hashIterations. Refused when the database exists; a failure drops
// what was made of it.
void createEmptyServerDatabase(const QString& adminAddress, const QString& rolePassword, int hashIterations = 10000);

// Replaces every row of the server database by the folder's (connections stay open).
void reloadServerRows(const QString& adminAddress, const QString& sourceFolder);

// Drops the database named by adminAddress's dbname (closing its connections);
// nothing when it does not exist.
void dropServerDatabase(const QString& adminAddress);

// The address of that database for the settings file: the admin address with
// its user and password left out.
QString serverAddressForClients(const QString& adminAddress);

// The database an address names (its dbname), or an empty text when it names none
// or cannot be read.
QString serverDatabaseName(const QString& address);

} // namespace velka::erp
