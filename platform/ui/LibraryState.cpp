/*
 * Keeps the library's lifecycle state in one variable, NotLoaded at first, and throws when shared
 * objects are requested outside Loaded and Bound.
 */
#include "platform/ui/LibraryState.h"

namespace velka {

namespace {
LibraryState s_state = LibraryState::NotLoaded;
}

LibraryState libraryState()
{
    return s_state;
}

void setLibraryState(LibraryState state)
{
    s_state = state;
}

void requireSharedObjects(const QString& name)
{
    if (s_state != LibraryState::Loaded && s_state != LibraryState::Bound)
        throw Exception(name + QStringLiteral(" não existe: a biblioteca já foi finalizada."));
}

} // namespace velka
