#pragma once
// Administering an ERP database, on a database folder or on a PostgreSQL server:
// an empty database from the schema files, its users and their passwords, the
// companies each user may see (VELKA.USUARIO_EMPRESA) and the password of the
// role VELKA_USER.
//
// Every change checks all of its input first and then runs as one transaction:
// a change that fails for any reason leaves the database as it was, and users,
// grants and passwords it does not name are kept. Failures throw velka::Exception
// with a message for the administrator; no message carries a password.
#include <QList>
#include <QString>

#include <memory>

namespace velka::erp {

struct UserCompanies {
    QString user;          // upper case, as the database knows it
    QList<int> companies;  // ascending
};

class Administration {
public:
    virtual ~Administration() = default;

    // A new user who may see companies (each must exist in VELKA_FIS.EMPRESA).
    // Refused when the user exists.
    virtual void addUser(const QString& user, const QString& password, const QList<int>& companies) = 0;
    // Removes a user and the companies granted to it. Refused for an unknown user and
    // for accounts that administer the database.
    virtual void removeUser(const QString& user) = 0;
    virtual void setPassword(const QString& user, const QString& password) = 0;
    // Grants companies (each must exist); one already granted is refused, so a typing
    // error never passes as done.
    virtual void grantCompanies(const QString& user, const QList<int>& companies) = 0;
    // Withdraws companies; one the user was not granted is refused.
    virtual void withdrawCompanies(const QString& user, const QList<int>& companies) = 0;
    // The password that enables the role VELKA_USER (every user's settings file holds it).
    virtual void setRolePassword(const QString& password) = 0;
    // The users and their companies, by name.
    virtual QList<UserCompanies> users() = 0;
};

// The administration of a database folder, as the administrator account of its
// settings file (the [administration] section; the file must be its owner's only).
// Throws when dir holds no database or the account is not the folder's administrator.
std::unique_ptr<Administration> folderAdministration(const QString& dir);

// The administration of a server database: adminAddress is a libpq address naming
// the database, of a role allowed to create roles (its password from the libpq
// password file). Throws when the database cannot be reached or holds no ERP database.
std::unique_ptr<Administration> serverAdministration(const QString& adminAddress);

// An empty ERP database folder at dir (which must not exist or be empty): the schema
// files with their initial rows, the role VELKA_USER with rolePassword, no users, and
// an administrator account with a new random password, written to dir's settings
// file (mode 0600) as its connection user and its [administration] account. Built under a hidden name and renamed
// when complete. hashIterations: PBKDF2 iterations of the stored hashes.
void createFolderDatabase(const QString& dir, const QString& rolePassword, int hashIterations);

// Why a text cannot be a user name (an Oracle name: a letter, then letters, digits,
// _ $ #, at most 30), or empty when it can.
QString userNameRefusal(const QString& name);
// Why a password cannot be the user's (empty, shorter than 12 characters, without
// both a letter and a digit, with a space or control character, or holding the
// user's name), or empty when it can.
QString userPasswordRefusal(const QString& user, const QString& password);
// Why a text cannot be the role's password (12 to 30 letters and digits, both), or
// empty when it can.
QString rolePasswordRefusal(const QString& password);

namespace administration {
// Throws velka::Exception with refusal unless it is empty.
void requireValid(const QString& refusal);
// The companies without repeats, in the order given; an empty list is refused when required.
QList<int> distinctCompanies(const QList<int>& companies, bool required);
} // namespace administration

} // namespace velka::erp
