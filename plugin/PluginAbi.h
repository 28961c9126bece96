#pragma once
// The plug-in's binary interface as the host sees it: three functions found by
// name, each taking three register-sized arguments and returning nothing.
// On 32-bit x86 the arguments travel in EAX, EDX and ECX (regparm(3)); on
// x86-64 by the platform's C convention.
#include <cstdint>

#if defined(__i386__)
#define VELKA_REGISTER_CALL __attribute__((regparm(3)))
#else
#define VELKA_REGISTER_CALL
#endif

namespace velka::abi {

using Entry = void(VELKA_REGISTER_CALL*)(std::intptr_t eax, std::intptr_t edx, std::intptr_t ecx);

inline constexpr char DBSyncName[] = "DBSync";                                             // EDX: database handle
inline constexpr char ReportName[] = "Ex_F_RelAcompanhamentoAdiantFornec";                 // EDX low byte: modal
inline constexpr char LibExitName[] = "LibExit";

// The modal flag of the report export: a Boolean in the low byte of EDX; the
// upper bytes are whatever the register held.
constexpr bool modalFlag(std::intptr_t edx)
{
    return (static_cast<std::uintptr_t>(edx) & 0xFFu) != 0;
}

// The file name of the plug-in in the program's folder.
inline constexpr char LibraryFileName[] = "libvelkaadiantfornec.so";

} // namespace velka::abi
