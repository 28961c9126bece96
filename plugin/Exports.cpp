// The plug-in's binary interface: three functions found by name with dlsym.
//
// On 32-bit x86 they take their three arguments in EAX, EDX and ECX
// (regparm(3)), return with a plain ret and give no result; on x86-64 the same
// three arguments travel by the platform's C convention. Arguments the library
// does not read are ignored. Failures are not caught: they leave the export.
#include "plugin/Library.h"
#include "plugin/PluginAbi.h"

#include <cstdint>
#include <type_traits>

#define VELKA_EXPORT __attribute__((visibility("default")))

extern "C" {

// EDX: the database handle of the host's open connection.
VELKA_EXPORT void VELKA_REGISTER_CALL DBSync(std::intptr_t /*eax*/, std::intptr_t edx, std::intptr_t /*ecx*/)
{
    velka::plugin::dbSync(static_cast<std::uintptr_t>(edx));
}

// EDX, low byte: nonzero opens the report window modally.
VELKA_EXPORT void VELKA_REGISTER_CALL Ex_F_RelAcompanhamentoAdiantFornec(std::intptr_t /*eax*/, std::intptr_t edx,
                                                                        std::intptr_t /*ecx*/)
{
    velka::plugin::showReport(velka::abi::modalFlag(edx));
}

VELKA_EXPORT void VELKA_REGISTER_CALL LibExit(std::intptr_t /*eax*/, std::intptr_t /*edx*/, std::intptr_t /*ecx*/)
{
    velka::plugin::libExit();
}

} // extern "C"

// The exports match the type the host calls them through.
static_assert(std::is_same_v<decltype(&DBSync), velka::abi::Entry>);
static_assert(std::is_same_v<decltype(&Ex_F_RelAcompanhamentoAdiantFornec), velka::abi::Entry>);
static_assert(std::is_same_v<decltype(&LibExit), velka::abi::Entry>);

namespace {

// The library's main block: runs once every module of the library (the
// implementation library this module depends on) has initialised.
__attribute__((constructor)) void libraryMain()
{
    velka::plugin::libraryLoad();
}

__attribute__((destructor)) void libraryFinal()
{
    velka::plugin::libraryUnload();
}

} // namespace
