#pragma once
// The database engine's error: every failure of a statement, a connection or a
// dataset operation. The message is the database's own text, unchanged, so the
// error window can look up its friendly form.
#include "platform/core/Exceptions.h"
#include "platform/db/DbExport.h"

namespace velka::db {

class VELKA_DB_EXPORT EDatabaseError : public velka::Exception {
public:
    using velka::Exception::Exception;
    EDatabaseError(const EDatabaseError&) = default;
    EDatabaseError(EDatabaseError&&) = default;
    EDatabaseError& operator=(const EDatabaseError&) = default;
    EDatabaseError& operator=(EDatabaseError&&) = default;
    ~EDatabaseError() override; // out of line: the engine library holds the type's one vtable
    const char* className() const noexcept override { return "EDatabaseError"; }
};

} // namespace velka::db
