#pragma once
// The database engine's error: every failure of a statement, a connection or a
// dataset operation. The message is the database's own text, unchanged, so the
// error window can look up its friendly form.
#include "platform/core/Exceptions.h"

namespace velka::db {

class EDatabaseError : public velka::Exception {
public:
    using velka::Exception::Exception;
    const char* className() const noexcept override { return "EDatabaseError"; }
};

} // namespace velka::db
