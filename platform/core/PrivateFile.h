#pragma once
// Files that hold secrets (passwords, password hashes) are for their owner only.
#include "platform/core/CoreExport.h"

#include <QString>

namespace velka {

// Throws velka::Exception when the group or other users have any permission on
// the file at path (it could be read or changed by them); the message names the
// file and the command that fixes it ("chmod 600 FILE"). A file that does not
// exist passes (the caller reports that its own way).
VELKA_CORE_EXPORT void requireOwnerOnly(const QString& path);

// Gives a folder mode 0700 and every file directly in it mode 0600; throws on failure.
VELKA_CORE_EXPORT void restrictToOwner(const QString& folder);

} // namespace velka
