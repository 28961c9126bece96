#pragma once
// The settings file of a database folder (velka.ini), written by the demo
// generator and the test fixture, readable only by its owner (mode 0600):
//
//   [connection]
//   user=DEMO               the database user the programs connect as
//   password=...            that user's password
//   role=VELKA_USER         the role to enable after logon
//   role_password=...       the role's password
//   server=...              optional: the ERP database on a PostgreSQL server
//                           (postgresql://host:port/dbname or libpq keywords);
//                           without it the database is this folder
//   [session]
//   default_company=1       the company the host sets for the session
//   language=1              1 Portuguese, 2 Spanish, 3 English
//   [users]
//   AUDITOR=...             further users of the database and their passwords
//   [administration]
//   user=VELKA_ADMIN        the administrator account (users, roles, company permissions);
//   password=...            read only by readAdministratorSettings, never by the report programs
//
// Passwords live only here (and hashed in the access file); no program prints them.
#include "erp/AccessStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velka::erp {

struct ConnectionSettings {
    QString user;
    QString password;
    QString role = QString::fromLatin1(ErpRole);
    QString rolePassword;
    QString server; // empty: the embedded database in the settings file's folder
    int defaultCompany = 1;
    int language = 1;
    QList<AccessUser> otherUsers;
    // Written to [administration] when it has a name; readSettingsFile leaves it empty.
    AccessUser administrator;
};

QString settingsFilePath(const QString& dir);

// Writes the settings file of dir, replacing an existing one; owner-only permissions.
void writeSettingsFile(const QString& dir, const ConnectionSettings& settings);

// Reads the settings file of dir; throws velka::Exception when it is missing, has
// no user, or the group or others have any permission on it (requireOwnerOnly).
ConnectionSettings readSettingsFile(const QString& dir);

// The administrator account of the [administration] section of dir's settings
// file; throws velka::Exception when the file or the section is missing.
AccessUser readAdministratorSettings(const QString& dir);

// The connection parameters of the engine for a database folder ("SERVER NAME", "USER NAME", "PASSWORD").
// "SERVER NAME" is server when given (a program's --server, for that run), else the
// settings file's server= when it has one, else the folder.
QStringList connectionParams(const QString& dir, const QString& user, const QString& password,
                             const QString& server = QString());

// Points the settings file of dir at a server database (keeps everything else, the
// [administration] section included).
void setSettingsServer(const QString& dir, const QString& server);

// The value of a name=value line, name compared without regard to case; null when missing.
QString paramValue(const QStringList& params, const QString& name);

} // namespace velka::erp
