#pragma once
// Not part of the engine's interface: hidden in the engine library.
//
// A second connection to a connection's embedded database, with the same user,
// rights and settings (EmbeddedSession::openSibling), on which the engine runs
// part of a statement on another thread while the connection's own thread runs
// the rest (ParallelUnion.h). Owned by the Connection; used by one thread at a
// time. Statements stop at its progress check once stop is set.
#include <atomic>
#include <functional>
#include <memory>

class QCollator;
struct sqlite3;

namespace velka::db {

class EmbeddedSession;

class SiblingConnection {
public:
    // Opens an in-memory handle, sets it up as the engine sets up its own and asks
    // `session` to make it its sibling. nullptr when the driver offers no sibling;
    // throws EDatabaseError when the database cannot be opened again.
    static std::unique_ptr<SiblingConnection> open(const EmbeddedSession& session);
    ~SiblingConnection();
    SiblingConnection(const SiblingConnection&) = delete;
    SiblingConnection& operator=(const SiblingConnection&) = delete;

    sqlite3* handle() const { return m_handle; }
    EmbeddedSession& session() const { return *m_session; }

    // Set by another thread to stop the statement running on the sibling (it
    // fails with SQLITE_INTERRUPT); cleared before each use.
    std::atomic<bool> stop{false};

private:
    SiblingConnection() = default;
    sqlite3* m_handle = nullptr;
    std::unique_ptr<EmbeddedSession> m_session;
};

} // namespace velka::db
