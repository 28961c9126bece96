/*
 * Feeds every table of the schema files into one SHA-256, as text with a heading per table, a type
 * number per value and separators between values and rows. Schemas follow the order of
 * schemaDefinitions, tables their name and rows their rowid, so a change in any of these orders
 * changes the digest even when the values are the same.
 */
#include "erp/ContentHash.h"

#include "erp/Schema.h"
#include "erp/Sqlite.h"

#include <QCryptographicHash>
#include <QDir>

namespace velka::erp {

QByteArray contentHash(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& schema : schemaDefinitions()) {
        const sql::Connection db = sql::open(QDir(dir).filePath(schema.fileName), false, true);
        QStringList tables;
        {
            const auto q = sql::prepare(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            sql::Use use(q.get());
            while (use.step())
                tables.append(use.text(0));
        }
        for (const QString& table : tables) {
            hash.addData(schema.name.toUtf8() + '.' + table.toUtf8() + '\n');
            // Table names come from the file's own catalogue, quoted as identifiers.
            const auto q = sql::prepare(db.get(), "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY rowid");
            sql::Use use(q.get());
            const int columns = sqlite3_column_count(q.get());
            while (use.step()) {
                for (int c = 0; c < columns; ++c) {
                    // The type is read before the value, as fetching a value may convert it. It
                    // also keeps NULL (5:|) apart from empty text (3:|).
                    const int type = sqlite3_column_type(q.get(), c);
                    hash.addData(QByteArray::number(type) + ':');
                    // Seventeen significant digits tell any two different doubles apart: 0.1 is
                    // hashed as 2:0.10000000000000001|. Other values go in as hex, which cannot
                    // contain the separators.
                    if (type == SQLITE_FLOAT)
                        hash.addData(QByteArray::number(use.real(c), 'g', 17));
                    else if (type != SQLITE_NULL)
                        hash.addData(use.blob(c).toHex());
                    hash.addData("|");
                }
                hash.addData("\n");
            }
        }
    }
    return hash.result().toHex();
}

} // namespace velka::erp
