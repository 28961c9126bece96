#pragma once
// The library's lifecycle as its exports drive it. The plug-in module calls these
// from its load and unload hooks and from its three exports.
#include <cstdint>

#if defined(VELKA_PLUGIN_BUILDING)
#define VELKA_PLUGIN_API __attribute__((visibility("default")))
#else
#define VELKA_PLUGIN_API
#endif

namespace velka::plugin {

// Load: a Qt application when the process has none, the shared objects in their
// order, the library's short date format. No database access.
VELKA_PLUGIN_API void libraryLoad();

// The three exports.
VELKA_PLUGIN_API void dbSync(std::uintptr_t handle); // the engine's database handle
VELKA_PLUGIN_API void showReport(bool modal);
VELKA_PLUGIN_API void libExit();

// Unload: everything the application object still owns (modeless windows) goes,
// and no deferred deletion may outlive the library's code.
VELKA_PLUGIN_API void libraryUnload();

} // namespace velka::plugin
