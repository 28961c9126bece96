/*
 * Creates a database folder so that it appears under its final name only when complete.
 * buildDatabaseFolder checks the target, lets a callback fill a temporary sibling folder and
 * renames it into place, removing it if a step fails. createDatabaseFolder is such a filling step:
 * schema files first, then the access file, then the companies of each user, which need the
 * schema's tables.
 */
#include "erp/DatabaseFolder.h"

#include "erp/AccessStore.h"
#include "erp/Schema.h"
#include "erp/Sqlite.h"
#include "platform/core/PrivateFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velka::erp {

void createDatabaseFolder(const QString& dir, const DatabaseSetup& setup)
{
    // The files hold the data and the password hashes: the owner's only.
    restrictToOwner(dir);
    createSchemaFiles(dir);

    QList<AccessUser> users;
    AccessRole role{QString::fromLatin1(ErpRole), setup.rolePassword, {}};
    for (const auto& u : setup.users) {
        users.append({u.name, u.password});
        role.grantedTo.append(u.name);
    }
    createAccessFile(dir, users, {role}, setup.hashIterations);

    const sql::Connection db = sql::open(QDir(dir).filePath(QStringLiteral("velka.db")), false);
    sql::exec(db.get(), "BEGIN");
    {
        // OR IGNORE skips a row that breaks a uniqueness constraint instead of failing the setup.
        // The name is trimmed and put in upper case exactly as the access file stores it, so the
        // two agree.
        const auto insert = sql::prepare(db.get(), "INSERT OR IGNORE INTO USUARIO_EMPRESA VALUES (?1, ?2)");
        for (const auto& u : setup.users) {
            for (int company : u.companies)
                sql::Use(insert.get()).bind(1, u.name.trimmed().toUpper()).bind(2, company).run();
        }
    }
    sql::exec(db.get(), "COMMIT");
    // Repeated because the files were created after the first call.
    restrictToOwner(dir);
}

namespace {

[[noreturn]] void cannotCreate(const QString& dir, const QString& reason)
{
    throw Exception(QStringLiteral("Cannot create the database folder %1: %2").arg(displayPath(dir), reason));
}

// A folder that cannot be opened counts as not empty, so the caller refuses it rather than
// building over it.
bool isEmptyFolder(const QByteArray& path)
{
    DIR* d = ::opendir(path.constData());
    if (!d)
        return false;
    bool empty = true;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(d);
    return empty;
}

} // namespace

void buildDatabaseFolder(const QString& dir, const std::function<void(const QString& folder)>& build)
{
    const QString absolute = QDir::cleanPath(QDir(dir).absolutePath());
    const QByteArray target = toNativePath(absolute);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            cannotCreate(dir, systemErrorText(ENOTDIR));
        if (!isEmptyFolder(target))
            cannotCreate(dir, systemErrorText(ENOTEMPTY));
    } else if (errno != ENOENT) {
        cannotCreate(dir, systemErrorText(errno));
    }
    const qsizetype slash = target.lastIndexOf('/');
    // For /srv/db the parent is /srv; for /db the only slash is at 0 and the parent is the root.
    const QByteArray parent = slash <= 0 ? QByteArray("/") : target.left(slash);
    if (!QDir().mkpath(fromNativePath(parent)))
        cannotCreate(dir, systemErrorText(errno));

    // A name of plain letters, so the engine opens its files whatever bytes dir's own name has.
    QByteArray temp = parent + "/.velka-db.XXXXXX";
    // mkdtemp replaces the X's in temp itself, so from here on temp names the real folder. It lies
    // beside the target because rename() cannot cross file systems.
    if (!::mkdtemp(temp.data()))
        cannotCreate(dir, systemErrorText(errno));
    const int slot = signalcleanup::add(temp, true);
    // The slot is released after the folder is gone, so the folder stays registered while it is
    // being deleted.
    const auto drop = [&] {
        QDir(fromNativePath(temp)).removeRecursively();
        signalcleanup::remove(slot);
    };
    try {
        build(fromNativePath(temp));
    } catch (...) {
        drop();
        throw;
    }
    // rename() also replaces an empty folder.
    if (::rename(temp.constData(), target.constData()) != 0) {
        // Saved first, since the calls made by drop may overwrite errno.
        const int error = errno;
        drop();
        cannotCreate(dir, systemErrorText(error));
    }
    signalcleanup::remove(slot);
    // Syncing the parent makes the rename itself durable. A failure here is ignored because the
    // folder is already in place.
    const int pfd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd >= 0) {
        ::fsync(pfd);
        ::close(pfd);
    }
}

} // namespace velka::erp
