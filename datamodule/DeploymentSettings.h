#pragma once
// The deployment settings of the library: the database role's password and the
// credentials the data module uses when its database component opens a
// connection of its own. They live in a settings file of the installation,
// never in the code, and are never printed or logged.
//
// Where: the file named by the environment variable VELKA_SETTINGS, else
// "velka.ini" in the folder of the host program. Format (INI, owner-only):
//
//   [connection]
//   server=...          database folder or service alias; default: the file's folder
//   user=...
//   password=...
//   role_password=...   password of the role VELKA_USER
//
// The settings file that an embedded database folder carries has this form, so
// pointing VELKA_SETTINGS at it serves the library too.
#include <QString>

#include <optional>

namespace velka {

struct DeploymentSettings {
    QString serverName;   // database folder (embedded) or service alias
    QString userName;
    QString password;     // secret
    QString rolePassword; // secret

    // The file the settings come from (VELKA_SETTINGS, else velka.ini beside the program).
    static QString location();
    // Reads a settings file; nullopt when it does not exist or cannot be read.
    // Throws velka::Exception when the group or others have any permission on it.
    static std::optional<DeploymentSettings> read(const QString& path);
    // read(location())
    static std::optional<DeploymentSettings> load();
};

} // namespace velka
