#pragma once
// How a program of the system keeps the memory it frees.
//
// A report opens its detail statement once per advance; each run allocates and frees
// a few hundred kilobytes (the engine's sorters, temporary trees and page caches).
// With the C library's defaults the freed top of the heap goes back to the system
// after every run and is asked for again by the next one, and the system hands it
// over page by page, zeroed: at 50,000 advances that was a third of a report's time.

#include "platform/core/CoreExport.h"

namespace velka {

// Called once at the start of a program (before its first report): freed memory
// up to 256 MiB stays in the process for reuse, the heap grows 32 MiB at a time,
// and blocks below 32 MiB come from the heap rather than from a mapping of their
// own. Peak memory does not change; it is only not returned between runs. Does
// nothing where the C library offers no such settings. Never fails.
VELKA_CORE_EXPORT void keepFreedMemoryForReuse();

} // namespace velka
