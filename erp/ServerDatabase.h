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

// Creates the database named by address's dbname on the server and loads it
// from an embedded database folder (every table, every row), with the folder's
// users and role from its settings file. adminAddress is a libpq address of a
// role allowed to create databases and roles (its password from the libpq
// password file, never from the command line). Throws velka::Exception with the
// server's reason. The role's password hash uses hashIterations.
void createServerDatabase(const QString& adminAddress, const QString& sourceFolder, int hashIterations = 10000);

// Replaces every row of the server database by the folder's (connections stay open).
void reloadServerRows(const QString& adminAddress, const QString& sourceFolder);

// Drops the database named by adminAddress's dbname (closing its connections);
// nothing when it does not exist.
void dropServerDatabase(const QString& adminAddress);

// The address of that database for the settings file: the admin address with
// its user and password left out.
QString serverAddressForClients(const QString& adminAddress);

} // namespace velka::erp
