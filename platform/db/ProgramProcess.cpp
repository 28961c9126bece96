#include "platform/db/ProgramProcess.h"

#include "platform/core/ProcessMemory.h"

#include <sqlite3.h>

namespace velka::db {

void tuneProgramProcess()
{
    keepFreedMemoryForReuse();
    // SQLITE_MISUSE once SQLite has started: the count then stays on.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

} // namespace velka::db
