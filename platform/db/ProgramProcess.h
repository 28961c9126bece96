#pragma once
// Settings a program of the system makes for its own process, first thing in its
// main(). The plug-in never makes them: they belong to the process, and in the
// host's process they are the host's to choose.

#include "platform/db/DbExport.h"

namespace velka::db {

// Freed memory is kept for reuse (keepFreedMemoryForReuse), and the embedded
// database keeps no count of the memory it uses: with the count on, every
// allocation of every connection takes one lock of the whole process, and the
// branches of a statement that run side by side (ParallelUnion.h) queue on it.
// Nothing of the system reads that count.
//
// Call before the process opens its first database: once SQLite has started,
// its count stays on (slower, never wrong). Never fails.
VELKA_DB_EXPORT void tuneProgramProcess();

} // namespace velka::db
