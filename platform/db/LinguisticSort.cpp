#include "platform/db/LinguisticSort.h"

#include "platform/db/DatabaseError.h"

#include <QCollator>
#include <QString>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <new>

namespace velka::db {

namespace {

using CollatorSource = std::function<const QCollator*()>;

int compareBytes(int n1, const void* s1, int n2, const void* s2)
{
    const int common = n1 < n2 ? n1 : n2;
    if (const int c = std::memcmp(s1, s2, static_cast<size_t>(common)))
        return c;
    return n1 - n2;
}

int compareLinguistic(void* p, int n1, const void* s1, int n2, const void* s2)
{
    // The same bytes are the same text in any language (and the commonest case
    // when rows are sorted or grouped by a repeated key).
    if (n1 == n2 && std::memcmp(s1, s2, static_cast<size_t>(n1)) == 0)
        return 0;
    const QCollator* collator = (*static_cast<CollatorSource*>(p))();
    if (!collator)
        return compareBytes(n1, s1, n2, s2);
    try {
        const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
        const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
        if (const int c = collator->compare(a, b))
            return c;
    } catch (const std::bad_alloc&) {
        // A collation cannot fail and nothing may unwind through SQLite: texts too
        // large to convert are ordered by their bytes.
    }
    // Texts the language calls equal keep a stable, total order.
    return compareBytes(n1, s1, n2, s2);
}

void destroySource(void* p)
{
    delete static_cast<CollatorSource*>(p);
}

} // namespace

void registerLinguisticCollation(sqlite3* db, std::function<const QCollator*()> collator)
{
    auto source = std::make_unique<CollatorSource>(std::move(collator));
    // On success SQLite owns the source and frees it with the connection; on
    // failure it does not take it.
    if (sqlite3_create_collation_v2(db, kLinguisticCollation, SQLITE_UTF8, source.get(), compareLinguistic,
                                    destroySource)
        == SQLITE_OK) {
        source.release();
        return;
    }
    throw EDatabaseError(QStringLiteral("Cannot register the collation %1: %2")
                                 .arg(QLatin1String(kLinguisticCollation), QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace velka::db
