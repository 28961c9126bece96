#pragma once
// Not part of the engine's interface: exported only in a build with tests
// (VELKA_DB_TEST_EXPORT).
//
// A seam for tests: a function called after every row any query fetches from
// the database, with the number of rows fetched by this process so far. An
// exception it throws (an EDatabaseError, as a failing server would raise)
// leaves the fetch as a database error part-way through a run would.
#include "platform/db/DbExport.h"

#include <functional>

namespace velka::db::testhooks {

using FetchHook = std::function<void(long long rowsFetched)>;
// Installs hook (an empty function removes it); returns the previous one.
VELKA_DB_TEST_EXPORT FetchHook setFetchHook(FetchHook hook);
// The installed hook (for the engine).
FetchHook& fetchHook();

} // namespace velka::db::testhooks
