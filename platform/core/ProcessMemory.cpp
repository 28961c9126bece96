#include "platform/core/ProcessMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velka {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    constexpr int MiB = 1024 * 1024;
    // A refused setting leaves the default: slower, never wrong.
    mallopt(M_TRIM_THRESHOLD, 256 * MiB);
    mallopt(M_TOP_PAD, 32 * MiB);
    mallopt(M_MMAP_THRESHOLD, 32 * MiB);
#endif
}

} // namespace velka
