#pragma once
// What the core library (libvelka_core.so) shows to the libraries and programs
// that use it. It is a shared library so that its state (the format settings,
// the registry of files to remove on a signal) exists once in a process,
// whichever of the program, the engine library and the plug-in uses it. It is
// built with hidden visibility: only what is marked here is exported.
#include <QtCore/qglobal.h>

#if defined(VELKA_CORE_BUILDING)
#  define VELKA_CORE_EXPORT Q_DECL_EXPORT
#else
#  define VELKA_CORE_EXPORT Q_DECL_IMPORT
#endif
