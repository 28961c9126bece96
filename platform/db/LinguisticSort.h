#pragma once
// Not part of the engine's interface: hidden in the engine library.
//
// Text order of the embedded database under the session's language settings.
//
// The dialect adapter writes `COLLATE ora_nls` after every ORDER BY key and after
// a text literal compared with <, <=, > or >=. The collation registered
// here answers those comparisons: while the session has no linguistic sort
// (before the language settings are set, or a database without them) it
// compares the UTF-8 bytes, as SQLite's BINARY does; once the session offers a
// collator, text compares in the language's dictionary order (accents and case
// are secondary and tertiary differences: "AÇO" sorts before "AUDITORIA",
// "do Sul" before "Gaúcha"). Texts the language calls equal are ordered by their
// bytes, so two texts are equal under it only when their bytes are: = and <>
// need no collation.
#include <functional>

class QCollator;
struct sqlite3;

namespace velka::db {

// The collation's name as the adapter writes it.
inline constexpr char kLinguisticCollation[] = "ora_nls";

// Registers the collation on a connection. `collator` is asked at every
// comparison; it returns nullptr for byte order. Throws EDatabaseError when
// SQLite refuses the registration.
void registerLinguisticCollation(sqlite3* db, std::function<const QCollator*()> collator);

} // namespace velka::db
