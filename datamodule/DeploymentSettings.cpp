/*
 * Locates the settings file, checks it and copies its connection values into a struct. load()
 * chains location() and read(), looking the path up again on every call.
 */
#include "datamodule/DeploymentSettings.h"

#include "platform/core/PrivateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace velka {

QString DeploymentSettings::location()
{
    // A variable set to empty text counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("VELKA_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velka.ini"));
}

std::optional<DeploymentSettings> DeploymentSettings::read(const QString& path)
{
    // Probing first makes a missing or unreadable file end as nullopt before the permission check
    // can throw.
    QFile probe(path);
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
        return std::nullopt;
    probe.close();
    requireOwnerOnly(path);

    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return std::nullopt;
    DeploymentSettings s;
    // The embedded database keeps its settings file in its own folder, which is then the server.
    s.serverName = ini.value(QStringLiteral("connection/server")).toString();
    if (s.serverName.isEmpty())
        s.serverName = QFileInfo(path).absolutePath();
    // A missing key yields an empty string, not a failure, so callers can receive blank
    // credentials.
    s.userName = ini.value(QStringLiteral("connection/user")).toString();
    s.password = ini.value(QStringLiteral("connection/password")).toString();
    s.rolePassword = ini.value(QStringLiteral("connection/role_password")).toString();
    return s;
}

std::optional<DeploymentSettings> DeploymentSettings::load()
{
    return read(location());
}

} // namespace velka
