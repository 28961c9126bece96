#pragma once
// The access file of a database folder: users, roles and grants with salted
// password hashes. It is read by the driver at logon over a connection of its
// own and is never attached to a user's connection, so no statement can read it.
#include "erp/Passwords.h"

#include <QHash>
#include <QList>
#include <QString>

namespace velka::erp {

inline constexpr char ErpRole[] = "VELKA_USER";

struct AccessUser {
    QString name;
    QString password;
    bool administrator = false; // the administrator account: every object privilege, schema changes
};

struct AccessRole {
    QString name;
    QString password;
    QStringList grantedTo; // user names
};

// Writes a new access file into dir (fails when one exists).
void createAccessFile(const QString& dir, const QList<AccessUser>& users, const QList<AccessRole>& roles,
                      int iterations);

struct Logon {
    QHash<QString, PasswordHash> roles; // the roles granted to the user, by upper-case name
    bool administrator = false;
};

// Checks a user name and password. On success returns what the user was granted;
// otherwise throws EDatabaseError "ORA-01017: invalid username/password; logon denied".
Logon logon(const QString& dir, const QString& user, const QString& password);

} // namespace velka::erp
