/*
 * Anchors the error's type information here, so catches match across library boundaries.
 */
#include "platform/db/DatabaseError.h"

namespace velka::db {

EDatabaseError::~EDatabaseError() = default;

} // namespace velka::db
