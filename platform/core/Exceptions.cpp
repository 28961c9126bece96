#include "platform/core/Exceptions.h"

namespace velka {

// Out of line: the destructors are the classes' key functions, so their vtables and
// type information live in this library only.
Exception::~Exception() = default;
EAbort::~EAbort() = default;

} // namespace velka
