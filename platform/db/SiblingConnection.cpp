/*
 * Opens a second in-memory SQLite handle, prepares it like the engine's own and lets an existing
 * session turn it into a sibling of its connection, so that another thread can run statements
 * there. open() builds the object step by step and hands it out only when the session agrees; on
 * the other paths the destructor undoes what was reached. The stop flag is set from another thread
 * and polled by a progress handler.
 */
#include "platform/db/SiblingConnection.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDriver.h"

#include <sqlite3.h>

namespace velka::db {

namespace {

// Virtual machine steps between two checks of the stop flag.
constexpr int kStopCheckSteps = 1000;

} // namespace

std::unique_ptr<SiblingConnection> SiblingConnection::open(const EmbeddedSession& session)
{
    std::unique_ptr<SiblingConnection> sibling(new SiblingConnection);
    SiblingConnection* self = sibling.get();
    const int rc = sqlite3_open_v2(":memory:", &self->m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can fail without giving a handle, for lack of memory; the text then comes from
        // the return code alone.
        const QString message = QString::fromUtf8(self->m_handle ? sqlite3_errmsg(self->m_handle) : sqlite3_errstr(rc));
        throw EDatabaseError(message); // the destructor closes what was opened
    }
    // The lambda looks the collator up when it is called, because m_session is still empty here.
    // The captured pointer stays good since the object lives on the heap and is never copied.
    setUpEmbeddedHandle(self->m_handle, [self]() -> const QCollator* {
        return self->m_session ? self->m_session->linguisticSort() : nullptr;
    });
    self->m_session = session.openSibling(self->m_handle);
    if (!self->m_session)
        return nullptr;
    sqlite3_progress_handler(
        self->m_handle, kStopCheckSteps,
        [](void* p) { return static_cast<SiblingConnection*>(p)->stop.load(std::memory_order_relaxed) ? 1 : 0; },
        self);
    return sibling;
}

SiblingConnection::~SiblingConnection()
{
    // The session finalizes its statements before the handle goes.
    m_session.reset();
    if (m_handle)
        sqlite3_close_v2(m_handle);
}

} // namespace velka::db
