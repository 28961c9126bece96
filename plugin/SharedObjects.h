#pragma once
// The library's shared objects: created at load, in the order of the list, each
// owned by the library's application object and kept in its global; released at
// exit in the same order, each global set to null before its object is freed.
#include "platform/ui/Application.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velka {

struct SharedObject {
    QString name;                  // the global's name
    std::function<void()> create;  // creates the object and stores it in its global
    std::function<void()> release; // sets the global to null, then frees the object
};

// An entry for a global `T* global`, created by factory (default: T's default constructor).
template <class T>
SharedObject sharedObject(QString name, T*& global,
                          std::function<std::unique_ptr<T>()> factory = [] { return std::make_unique<T>(); })
{
    return SharedObject{
        std::move(name),
        [&global, factory = std::move(factory)] { global = Application::instance().own(factory()); },
        [&global] {
            T* object = std::exchange(global, nullptr);
            Application::instance().free(object);
        },
    };
}

void createSharedObjects(const std::vector<SharedObject>& objects);
void releaseSharedObjects(const std::vector<SharedObject>& objects);

// The library's own list (see LibraryObjects.cpp).
const std::vector<SharedObject>& librarySharedObjects();

// The library's own objects created, and the library's state set to loaded.
void createLibraryObjects();
// The library's own objects released, and the library's state set to exited.
void releaseLibraryObjects();

} // namespace velka
