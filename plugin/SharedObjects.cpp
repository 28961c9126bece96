/*
 * Walks a list of shared objects from front to back, calling each entry's create or release
 * function.
 */
#include "plugin/SharedObjects.h"

namespace velka {

void createSharedObjects(const std::vector<SharedObject>& objects)
{
    for (const auto& object : objects)
        object.create();
}

void releaseSharedObjects(const std::vector<SharedObject>& objects)
{
    for (const auto& object : objects)
        object.release();
}

} // namespace velka
