/*
 * Owns one dlopen handle and looks up exports through it. Pointers from entry() lead into the
 * loaded code, so they must not be called after unload(); main ends its PluginRun first for that
 * reason.
 */
#include "host/PluginLibrary.h"

#include <QFile>

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace velka::host {

namespace {
std::string loaderError()
{
    // dlerror clears the pending message as it returns it, so it is read once and copied.
    const char* message = dlerror();
    return message ? std::string(message) : std::string("unknown loader error");
}
} // namespace

PluginLibrary::PluginLibrary(const QString& path)
    : m_path(path)
{
    // Drops any older error, so that a later message belongs to this load.
    dlerror();
    m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error("cannot load " + path.toStdString() + ": " + loaderError());
}

PluginLibrary::~PluginLibrary()
{
    unload();
}

velka::abi::Entry PluginLibrary::entry(const char* name) const
{
    if (!m_handle)
        throw std::runtime_error(std::string("the library is not loaded; cannot find ") + name);
    dlerror();
    void* symbol = dlsym(m_handle, name);
    if (!symbol)
        throw std::runtime_error(std::string("the library has no export ") + name + ": " + loaderError());
    return reinterpret_cast<velka::abi::Entry>(symbol);
}

void PluginLibrary::unload()
{
    // The null check lets the destructor run after an explicit unload without closing the handle
    // twice.
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

} // namespace velka::host
