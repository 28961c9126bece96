#include "erp/Schema.h"

#include "erp/Sqlite.h"
#include "platform/core/OutputFile.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>

namespace velka::erp {

const QList<SchemaDefinition>& schemaDefinitions()
{
    static const QList<SchemaDefinition> definitions = [] {
        QList<SchemaDefinition> list;
        for (int i = 0; i < detail::schemaTextCount; ++i) {
            const auto& t = detail::schemaTexts[i];
            list.append({QString::fromLatin1(t.name), QString::fromLatin1(t.fileName), QByteArray(t.sql)});
        }
        return list;
    }();
    return definitions;
}

QStringList schemaNames()
{
    QStringList names;
    for (const auto& s : schemaDefinitions())
        names.append(s.name);
    return names;
}

bool isErpSchema(const char* name)
{
    if (!name)
        return false;
    for (int i = 0; i < detail::schemaTextCount; ++i) {
        if (sqlite3_stricmp(name, detail::schemaTexts[i].name) == 0)
            return true;
    }
    return false;
}

bool isDatabaseFolder(const QString& dir)
{
    const QDir d(dir);
    if (dir.isEmpty() || !d.exists() || !QFileInfo(d.filePath(QLatin1String(AccessFileName))).isFile())
        return false;
    for (const auto& s : schemaDefinitions()) {
        if (!QFileInfo(d.filePath(s.fileName)).isFile())
            return false;
    }
    return true;
}

QString unusableDatabaseFile(const QString& dir)
{
    if (dir.isEmpty() || !QDir(dir).exists())
        return {};
    const QDir d(dir);
    QStringList files{d.filePath(QLatin1String(AccessFileName))};
    for (const auto& s : schemaDefinitions())
        files.append(d.filePath(s.fileName));
    bool any = false;
    QString first;
    for (const QString& path : files) {
        const QByteArray native = toNativePath(path);
        if (::access(native.constData(), F_OK) == 0) {
            any = true;
            if (first.isEmpty() && ::access(native.constData(), R_OK | W_OK) != 0)
                first = QStringLiteral("%1: %2").arg(displayPath(path), systemErrorText(errno));
        } else if (first.isEmpty()) {
            first = QStringLiteral("%1: %2").arg(displayPath(path), systemErrorText(errno));
        }
    }
    return any ? first : QString();
}

void createSchemaFiles(const QString& dir)
{
    const QDir d(dir);
    if (!d.exists())
        sql::raise(QStringLiteral("Database folder does not exist: %1").arg(dir));
    for (const auto& s : schemaDefinitions()) {
        const QString path = d.filePath(s.fileName);
        if (QFileInfo::exists(path))
            sql::raise(QStringLiteral("Database file already exists: %1").arg(path));
        const sql::Connection db = sql::open(path, true);
        // A half-written new file is thrown away anyway: no need to wait for the disk.
        sql::exec(db.get(), "PRAGMA synchronous = OFF; BEGIN;\n" + s.sql + "\nCOMMIT;");
    }
}

namespace {

// How the schema files are read: through SQLite's page cache, never through a
// memory map. A file another program shortens while a statement runs (a copy put
// back, a truncation) would make a read of a mapped page past its new end a SIGBUS
// that kills the program; read with a system call, the same page is a short read
// and the statement fails with SQLite's error. A report reads the advance tables
// again and again (once per advance printed): the session's cache is large enough
// to keep them after the first read. A sibling connection (which runs part of a
// statement beside its session's own) reads them from the system's file cache into
// a small cache of its own. Set before the session's gate is installed, which would
// refuse them.
constexpr int kCacheKiB = 64 * 1024;           // per schema
constexpr int kSiblingCacheKiB = 2 * 1024;     // per schema

void tuneReads(sqlite3* handle, SchemaReads reads)
{
    const bool own = reads == SchemaReads::LargeCache;
    for (const SchemaDefinition& s : schemaDefinitions()) {
        const QByteArray schema = s.name.toLatin1();
        sql::exec(handle, "PRAGMA " + schema + ".mmap_size = 0");
        sql::exec(handle, "PRAGMA " + schema + ".cache_size = -" + QByteArray::number(own ? kCacheKiB : kSiblingCacheKiB));
    }
}

} // namespace

void attachSchemas(sqlite3* db, const QString& dir)
{
    const QDir d(dir);
    for (const auto& s : schemaDefinitions()) {
        // The schema name is one of our own constants; only the path is a value.
        const sql::StatementPtr attach = sql::prepare(db, "ATTACH DATABASE ?1 AS " + s.name.toLatin1());
        sql::Use(attach.get()).bind(1, d.absoluteFilePath(s.fileName)).run();
    }
}

void openSchemas(sqlite3* db, const QString& dir, SchemaReads reads)
{
    attachSchemas(db, dir);
    tuneReads(db, reads);
    // Oracle's LIKE tells upper from lower case; SQLite's does not unless asked.
    sql::exec(db, "PRAGMA case_sensitive_like = ON");
}

} // namespace velka::erp
