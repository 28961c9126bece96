#pragma once
// A tiny embedded database for the engine's tests: a fake driver that registers
// two package routines and a role, over an in-memory SQLite connection.
#include "platform/db/EmbeddedDriver.h"
#include "platform/db/Engine.h"
#include "platform/db/TDatabase.h"

#include <QString>

#include <memory>

namespace velka::db::test {

inline const QString kDriver = QStringLiteral("FAKEORA");

// How many times PKG.DOUBLE_IT ran in this process.
int doubleItCalls();

// Registers the fake driver once per process.
void registerFakeDriver();

// A database component named "Data_Base" on a fresh fake embedded connection
// (its own handle, opened in the default session) with tables T (see .cpp).
struct Fixture {
    Fixture();
    ~Fixture();
    DbHandle handle = NoHandle;
    std::unique_ptr<TDatabase> database;
    void exec(const QString& sql);
};

} // namespace velka::db::test
