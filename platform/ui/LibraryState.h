#pragma once
// The library's lifecycle, in one place: loaded (its shared objects exist, no
// database yet), bound (the host handed over its connection), exited (the shared
// objects were released). The shared-object list and the session handoff change
// it; everything else only asks.
#include "platform/core/Exceptions.h"

#include <QString>

namespace velka {

enum class LibraryState { NotLoaded, Loaded, Bound, Exited };

LibraryState libraryState();
void setLibraryState(LibraryState state);

// Throws velka::Exception "<name> não existe: a biblioteca já foi finalizada."
// unless the library's shared objects exist (loaded or bound).
void requireSharedObjects(const QString& name);

// The shared object a library global points to. Throws as requireSharedObjects
// when the library's objects are gone or the global is null.
template <class T>
T& requireShared(T* global, const QString& name)
{
    requireSharedObjects(name);
    if (!global)
        throw Exception(name + QStringLiteral(" não existe: a biblioteca já foi finalizada."));
    return *global;
}

} // namespace velka
