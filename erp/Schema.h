#pragma once
// The files of an embedded ERP database folder and the schemas they hold.
//
// A database folder holds one SQLite file per schema (velka.db, velka_fin.db, ...),
// attached to every connection under the schema's name, the access file with the
// users' and roles' password hashes (never attached to a connection), and, for
// the demo and test databases, the settings file with the connection's credentials.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace velka::erp {

inline constexpr char AccessFileName[] = "velka_acesso.db";
inline constexpr char SettingsFileName[] = "velka.ini";

struct SchemaDefinition {
    QString name;     // upper case, as attached: "VELKA_FIN"
    QString fileName; // "velka_fin.db"
    QByteArray sql;   // the schema's tables, indexes, views and initial rows
};

const QList<SchemaDefinition>& schemaDefinitions();
QStringList schemaNames();

// True for the name of an ERP schema, compared without regard to case.
bool isErpSchema(const char* name);

// True when dir holds the access file and every schema file.
bool isDatabaseFolder(const QString& dir);

// For a folder that holds some of the database files but not all of them in a
// usable state: the path of the first one that is missing or unreadable, with
// the reason ("PATH: No such file or directory"). Empty when every file is there
// and readable, or when the folder holds none of them (no database at all).
QString unusableDatabaseFile(const QString& dir);

// Creates the schema files in dir (which must exist and not hold them yet).
void createSchemaFiles(const QString& dir);

// Attaches every schema file of dir to a connection under the schema's name.
void attachSchemas(sqlite3* db, const QString& dir);

// How a connection reads the schema files (never through a memory map).
enum class SchemaReads {
    LargeCache, // a session's own connection
    SmallCache, // a sibling of a session's connection
};

// What a session's connection does with a folder: attaches its schema files, sets
// how they are read and Oracle's case-sensitive LIKE.
void openSchemas(sqlite3* db, const QString& dir, SchemaReads reads = SchemaReads::LargeCache);

namespace detail {
struct SchemaText {
    const char* name;
    const char* fileName;
    const char* sql;
};
extern const SchemaText schemaTexts[];
extern const int schemaTextCount;
extern const char* const privilegesText; // schema/privileges.sql
} // namespace detail

} // namespace velka::erp
