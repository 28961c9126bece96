#pragma once
// The plug-in as the host holds it: loaded with dlopen, its exports found by
// name with dlsym, unloaded with dlclose when the object goes.
#include "plugin/PluginAbi.h"

#include <QString>

namespace velka::host {

class PluginLibrary {
public:
    // Loads the library; throws std::runtime_error with the loader's message.
    explicit PluginLibrary(const QString& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The export of that name; throws std::runtime_error when the library lacks it.
    velka::abi::Entry entry(const char* name) const;

    // Unloads now (the destructor does it otherwise).
    void unload();
    bool loaded() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
    QString m_path;
};

} // namespace velka::host
