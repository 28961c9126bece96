/*
 * Writes and reads the settings file of a database folder and turns its contents into connection
 * parameters. Writing builds the INI text by hand and reading goes through QSettings, so section
 * names, key names and quoting must agree on both sides. The ordinary read leaves the
 * administrator account out, so code that rewrites the file has to fetch that account separately
 * or it is lost. The file is opened anew on each call and nothing is cached.
 */
#include "erp/Settings.h"

#include "erp/Schema.h"
#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/core/PrivateFile.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velka::erp {

namespace {

// A value as QSettings' INI reader takes it back unchanged.
QByteArray iniValue(const QString& value)
{
    // The quotes keep commas, semicolons and outer spaces as part of the value; bare, QSettings
    // would take a comma as a list separator. Quotes and backslashes inside get a backslash, so
    // a"b is written as "a\"b".
    QByteArray out = "\"";
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += '\\';
        out += QString(c).toUtf8();
    }
    return out + '"';
}

// Throws unless path is a regular file this account may read: "not found" when
// there is none, else the system's reason (a folder of another account says
// "Permission denied", not that the file is missing).
void requireReadableFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // QSettings does not throw for a missing or unreadable file, it just yields empty values, so
    // the reason has to be found here first. ENOTDIR means that a parent in the path is a plain
    // file, which also counts as not found.
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw Exception(QStringLiteral("Settings file not found: %1").arg(path));
        throw Exception(QStringLiteral("Cannot read the settings file %1: %2").arg(path, systemErrorText(errno)));
    }
    // A folder passes stat, and so would otherwise surface later as a file without settings.
    if (!S_ISREG(st.st_mode))
        throw Exception(QStringLiteral("Cannot read the settings file %1: %2").arg(path, systemErrorText(EISDIR)));
    // stat needs only search permission on the folders above, so read permission on the file
    // itself takes a test of its own.
    if (::access(native.constData(), R_OK) != 0)
        throw Exception(QStringLiteral("Cannot read the settings file %1: %2").arg(path, systemErrorText(errno)));
}

} // namespace

QString settingsFilePath(const QString& dir)
{
    return QDir(dir).filePath(QLatin1String(SettingsFileName));
}

void writeSettingsFile(const QString& dir, const ConnectionSettings& s)
{
    const QString path = settingsFilePath(dir);
    // The old file has to go first: NewOnly refuses an existing one, and the permissions given to
    // open apply only to a file that it creates.
    QFile::remove(path);
    QFile file(path);
    // Created with owner-only permissions before any secret is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QByteArray text;
    text += "[connection]\n";
    text += "user=" + iniValue(s.user) + "\n";
    text += "password=" + iniValue(s.password) + "\n";
    text += "role=" + iniValue(s.role) + "\n";
    text += "role_password=" + iniValue(s.rolePassword) + "\n";
    // Left out when empty, so that a reader falls back to the embedded database in the folder.
    if (!s.server.isEmpty())
        text += "server=" + iniValue(s.server) + "\n";
    text += "\n[session]\n";
    text += "default_company=" + QByteArray::number(s.defaultCompany) + "\n";
    text += "language=" + QByteArray::number(s.language) + "\n";
    if (!s.otherUsers.isEmpty()) {
        text += "\n[users]\n";
        for (const auto& u : s.otherUsers)
            text += u.name.toUtf8() + "=" + iniValue(u.password) + "\n";
    }
    // Without a name the whole section is omitted, and readAdministratorSettings then throws for
    // this folder.
    if (!s.administrator.name.isEmpty()) {
        text += "\n[administration]\n";
        text += "user=" + iniValue(s.administrator.name) + "\n";
        text += "password=" + iniValue(s.administrator.password) + "\n";
    }
    // write may only fill QFile's buffer, so a full disk can first show at flush; both results
    // count.
    if (file.write(text) != text.size() || !file.flush())
        throw Exception(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

ConnectionSettings readSettingsFile(const QString& dir)
{
    const QString path = settingsFilePath(dir);
    // Existence and readability are tested before the permissions, so a missing file is reported
    // as such and not as a permission problem.
    requireReadableFile(path);
    requireOwnerOnly(path);
    QSettings ini(path, QSettings::IniFormat);
    ConnectionSettings s;
    s.user = ini.value(QStringLiteral("connection/user")).toString();
    s.password = ini.value(QStringLiteral("connection/password")).toString();
    // A missing key keeps the role that ConnectionSettings starts with.
    s.role = ini.value(QStringLiteral("connection/role"), s.role).toString();
    s.rolePassword = ini.value(QStringLiteral("connection/role_password")).toString();
    s.server = ini.value(QStringLiteral("connection/server")).toString();
    s.defaultCompany = ini.value(QStringLiteral("session/default_company"), 1).toInt();
    s.language = ini.value(QStringLiteral("session/language"), 1).toInt();
    // Inside the group childKeys lists the bare user names, so each key serves both as the name
    // and for the lookup of its password.
    ini.beginGroup(QStringLiteral("users"));
    for (const QString& key : ini.childKeys())
        s.otherUsers.append({key, ini.value(key).toString()});
    ini.endGroup();
    if (s.user.isEmpty())
        throw Exception(QStringLiteral("Settings file has no connection user: %1").arg(path));
    return s;
}

AccessUser readAdministratorSettings(const QString& dir)
{
    const QString path = settingsFilePath(dir);
    requireReadableFile(path);
    QSettings ini(path, QSettings::IniFormat);
    AccessUser administrator{ini.value(QStringLiteral("administration/user")).toString(),
                             ini.value(QStringLiteral("administration/password")).toString(), true};
    if (administrator.name.isEmpty())
        throw Exception(QStringLiteral("Settings file has no administrator account: %1").arg(path));
    return administrator;
}

QStringList connectionParams(const QString& dir, const QString& user, const QString& password, const QString& server)
{
    // The first source that has a value wins: the argument, then the file's server entry, then the
    // folder. The file may be absent, in which case the folder's absolute path becomes the server
    // name.
    const QString chosen = !server.isEmpty() ? server
        : QFile::exists(settingsFilePath(dir))
        ? QSettings(settingsFilePath(dir), QSettings::IniFormat).value(QStringLiteral("connection/server")).toString()
        : QString();
    return {QStringLiteral("SERVER NAME=") + (chosen.isEmpty() ? QDir(dir).absolutePath() : chosen),
            QStringLiteral("USER NAME=") + user,
            QStringLiteral("PASSWORD=") + password};
}

void setSettingsServer(const QString& dir, const QString& server)
{
    // Everything is read before writeSettingsFile removes the old file; if this read throws, the
    // file stays untouched.
    ConnectionSettings s = readSettingsFile(dir);
    // The administrator account stays with the file (readSettingsFile leaves it out).
    const QSettings ini(settingsFilePath(dir), QSettings::IniFormat);
    // An absent section gives an empty name here, and writeSettingsFile then leaves the section
    // out again.
    s.administrator = {ini.value(QStringLiteral("administration/user")).toString(),
                       ini.value(QStringLiteral("administration/password")).toString(), true};
    s.server = server;
    writeSettingsFile(dir, s);
}

QString paramValue(const QStringList& params, const QString& name)
{
    for (const QString& line : params) {
        // Only the first = separates, so PASSWORD=a=b gives a=b. The name is trimmed but the value
        // is returned as it stands, and the first matching line wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

} // namespace velka::erp
