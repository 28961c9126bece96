#pragma once
// The version every program of the system answers to --version: one number for
// the whole build (the project's VERSION in CMakeLists.txt), which velka_program()
// (cmake/VelkaProgram.cmake) gives each program as VELKA_VERSION. The manual pages
// are generated from the same --version and --help output.
#include <cstdio>
#include <cstring>

#ifndef VELKA_VERSION
#error "VELKA_VERSION comes from velka_program() (cmake/VelkaProgram.cmake)"
#endif

namespace velka {

// For the first line of a program's main(): when an argument before any "--" is
// --version, prints "PROGRAM VERSION" to standard output and returns true, and the
// program then ends with status 0. Needs nothing set up (no display, no database).
inline bool printVersionIfAsked(int argc, char** argv, const char* program)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, VELKA_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace velka
