/*
 * Checks and sets owner-only permissions through a path's native bytes, so a name that is not
 * UTF-8 reaches stat() and chmod() unchanged.
 */
#include "platform/core/PrivateFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QDir>

#include <sys/stat.h>

#include <cerrno>

namespace velka {

void requireOwnerOnly(const QString& path)
{
    struct stat st {};
    if (::stat(toNativePath(path).constData(), &st) != 0)
        return;
    // 077 masks the bits of the group and of other users: mode 0640 leaves 040 and is refused,
    // 0600 leaves 0 and passes.
    if ((st.st_mode & 077) == 0)
        return;
    const QString shown = displayPath(path);
    throw Exception(QStringLiteral("Settings file %1 can be read or changed by other users (mode %2); "
                                   "it holds passwords and is not used until only its owner can read it: chmod 600 %1")
                        .arg(shown, QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0'))));
}

void restrictToOwner(const QString& folder)
{
    const auto change = [](const QString& path, mode_t mode) {
        if (::chmod(toNativePath(path).constData(), mode) != 0)
            throw Exception(QStringLiteral("Cannot set the mode of %1: %2").arg(displayPath(path), systemErrorText(errno)));
    };
    // The folder is closed first, so other users cannot reach the files through it while their
    // modes are still being changed.
    change(folder, 0700);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        change(dir.filePath(name), 0600);
}

} // namespace velka
