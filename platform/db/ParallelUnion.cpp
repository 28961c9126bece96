#include "platform/db/ParallelUnion.h"

#include "platform/db/Connection.h"
#include "platform/db/Engine.h"
#include "platform/db/SiblingConnection.h"
#include "platform/db/StatementProgress.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace velka::db {

namespace {

std::atomic<int> g_moduleCounter{0};

// Siblings at most, besides the connection's own thread.
constexpr unsigned kMaxSiblings = 3;

// How often the connection's thread serves its progress scope while it waits.
constexpr auto kWaitSlice = std::chrono::milliseconds(10);

QByteArray quotedName(const char* name)
{
    QByteArray q(name ? name : "");
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// Runs a statement of no rows; SQLite's code.
int run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

// One branch's rows: cells in row order, in fixed blocks that never move (no
// copying as they grow, no room reserved beyond the last block); texts and blobs
// in blocks of their own that the cells point into.
struct ParallelUnion::Rows {
    struct Cell {
        union {
            qint64 integer;
            double real;
            const char* bytes; // a text or blob, in a block of texts or longTexts
        };
        quint32 size; // of the text or blob
        int type;
    };
    static constexpr size_t kCellsPerBlock = 8192;  // 128 KiB
    static constexpr qsizetype kTextBlock = 64 * 1024;

    std::vector<std::unique_ptr<Cell[]>> cells;
    std::vector<std::unique_ptr<char[]>> texts;
    std::vector<std::unique_ptr<char[]>> longTexts;
    qsizetype textRoom = 0; // bytes still free in the last text block
    size_t cellCount = 0;
    size_t count = 0; // rows

    Cell& append()
    {
        if (cellCount % kCellsPerBlock == 0)
            cells.push_back(std::make_unique<Cell[]>(kCellsPerBlock));
        return cells.back()[cellCount++ % kCellsPerBlock];
    }

    const char* keep(const char* p, qsizetype n)
    {
        if (n == 0)
            return nullptr;
        if (n > kTextBlock / 4) { // a long one gets a block of its own
            longTexts.push_back(std::make_unique<char[]>(size_t(n)));
            std::memcpy(longTexts.back().get(), p, size_t(n));
            return longTexts.back().get();
        }
        if (textRoom < n) {
            texts.push_back(std::make_unique<char[]>(size_t(kTextBlock)));
            textRoom = kTextBlock;
        }
        char* at = texts.back().get() + (kTextBlock - textRoom);
        std::memcpy(at, p, size_t(n));
        textRoom -= n;
        return at;
    }

    // Reads every row of a started statement. SQLite's code (SQLITE_DONE at the end).
    int collect(sqlite3_stmt* stmt, int columns)
    {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                Cell& c = append();
                c.type = sqlite3_column_type(stmt, i);
                c.size = 0;
                switch (c.type) {
                case SQLITE_INTEGER:
                    c.integer = sqlite3_column_int64(stmt, i);
                    break;
                case SQLITE_FLOAT:
                    c.real = sqlite3_column_double(stmt, i);
                    break;
                case SQLITE_TEXT:
                case SQLITE_BLOB: {
                    const void* p = c.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, i))
                                                          : sqlite3_column_blob(stmt, i);
                    const int n = sqlite3_column_bytes(stmt, i);
                    c.bytes = keep(static_cast<const char*>(p), n);
                    c.size = quint32(n);
                    break;
                }
                default:
                    c.integer = 0;
                    break;
                }
            }
            ++count;
        }
        return rc;
    }

    void result(sqlite3_context* ctx, size_t row, int column, int columns) const
    {
        const size_t index = row * size_t(columns) + size_t(column);
        const Cell& c = cells[index / kCellsPerBlock][index % kCellsPerBlock];
        switch (c.type) {
        case SQLITE_INTEGER:
            return sqlite3_result_int64(ctx, c.integer);
        case SQLITE_FLOAT:
            return sqlite3_result_double(ctx, c.real);
        case SQLITE_TEXT:
            return sqlite3_result_text(ctx, c.bytes ? c.bytes : "", int(c.size), SQLITE_TRANSIENT);
        case SQLITE_BLOB:
            return sqlite3_result_blob(ctx, c.bytes ? c.bytes : "", int(c.size), SQLITE_TRANSIENT);
        default:
            return sqlite3_result_null(ctx);
        }
    }
};

// How one branch ended.
struct ParallelUnion::Outcome {
    enum State { NotRun, Done, Retry, Failed } state = NotRun;
    bool onSibling = false;
    int code = SQLITE_OK;
    QByteArray message;
};

// The eponymous virtual table through which the outer statement reads the rows.
struct ParallelUnion::Table {
    struct VTab {
        sqlite3_vtab base;
        ParallelUnion* owner;
    };
    struct Cursor {
        sqlite3_vtab_cursor base;
        size_t branch = 0;
        size_t row = 0;
        sqlite3_int64 rowid = 0;
    };

    static ParallelUnion* owner(sqlite3_vtab* vtab) { return reinterpret_cast<VTab*>(vtab)->owner; }
    static ParallelUnion* owner(sqlite3_vtab_cursor* cursor) { return owner(cursor->pVtab); }

    static int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error)
    {
        auto* self = static_cast<ParallelUnion*>(aux);
        const int rc = sqlite3_declare_vtab(db, self->m_declaration.constData());
        if (rc != SQLITE_OK) {
            *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
            return rc;
        }
        auto* vtab = static_cast<VTab*>(sqlite3_malloc(sizeof(VTab)));
        if (!vtab)
            return SQLITE_NOMEM;
        std::memset(vtab, 0, sizeof(VTab));
        vtab->owner = self;
        *out = &vtab->base;
        return SQLITE_OK;
    }

    static int disconnect(sqlite3_vtab* vtab)
    {
        sqlite3_free(vtab);
        return SQLITE_OK;
    }

    static int bestIndex(sqlite3_vtab*, sqlite3_index_info* info)
    {
        // One way to read it: every row (SQLite checks the constraints itself).
        info->estimatedCost = 1e6;
        info->estimatedRows = 100000;
        return SQLITE_OK;
    }

    static int open(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out)
    {
        auto* cursor = new (std::nothrow) Cursor();
        if (!cursor)
            return SQLITE_NOMEM;
        ++owner(vtab)->m_cursors;
        *out = &cursor->base;
        return SQLITE_OK;
    }

    static int close(sqlite3_vtab_cursor* cursor)
    {
        --owner(cursor)->m_cursors;
        delete reinterpret_cast<Cursor*>(cursor);
        return SQLITE_OK;
    }

    // Moves past the end of each branch's rows. A branch read to its end by the only
    // cursor is dropped at once (a large report's rows are not kept twice, here and
    // in the statement's sorter); a later scan runs the branches again.
    static void skipEmpty(ParallelUnion& self, Cursor& c)
    {
        while (c.branch < self.m_rows.size() && c.row >= self.m_rows[c.branch]->count) {
            if (self.m_cursors == 1 && self.m_rows[c.branch]->count > 0) {
                *self.m_rows[c.branch] = Rows();
                self.m_computed = false;
            }
            ++c.branch;
            c.row = 0;
        }
    }

    static int filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
    {
        ParallelUnion& self = *owner(cursor);
        auto& c = *reinterpret_cast<Cursor*>(cursor);
        QByteArray message;
        int rc;
        try {
            rc = self.ensureRows(message);
        } catch (const std::bad_alloc&) {
            rc = SQLITE_NOMEM;
        } catch (...) {
            // Nothing may unwind through SQLite's frames.
            rc = SQLITE_ERROR;
            message = "internal error while running the statement's branches";
        }
        if (rc != SQLITE_OK) {
            sqlite3_free(cursor->pVtab->zErrMsg);
            cursor->pVtab->zErrMsg = message.isEmpty() ? nullptr : sqlite3_mprintf("%s", message.constData());
            return rc;
        }
        c.branch = 0;
        c.row = 0;
        c.rowid = 0;
        skipEmpty(self, c);
        return SQLITE_OK;
    }

    static int next(sqlite3_vtab_cursor* cursor)
    {
        auto& c = *reinterpret_cast<Cursor*>(cursor);
        ++c.row;
        ++c.rowid;
        skipEmpty(*owner(cursor), c);
        return SQLITE_OK;
    }

    static int eof(sqlite3_vtab_cursor* cursor)
    {
        const auto& c = *reinterpret_cast<Cursor*>(cursor);
        return c.branch >= owner(cursor)->m_rows.size() ? 1 : 0;
    }

    static int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int column)
    {
        const ParallelUnion& self = *owner(cursor);
        const auto& c = *reinterpret_cast<Cursor*>(cursor);
        self.m_rows[c.branch]->result(ctx, c.row, column, self.m_columns);
        return SQLITE_OK;
    }

    static int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out)
    {
        *out = reinterpret_cast<Cursor*>(cursor)->rowid;
        return SQLITE_OK;
    }

    static const sqlite3_module& module()
    {
        static const sqlite3_module m = [] {
            sqlite3_module x{};
            x.iVersion = 0;
            x.xCreate = nullptr; // eponymous only: nobody creates it with CREATE VIRTUAL TABLE
            x.xConnect = connect;
            x.xBestIndex = bestIndex;
            x.xDisconnect = disconnect;
            x.xDestroy = nullptr;
            x.xOpen = open;
            x.xClose = close;
            x.xFilter = filter;
            x.xNext = next;
            x.xEof = eof;
            x.xColumn = column;
            x.xRowid = rowid;
            return x;
        }();
        return m;
    }
};

ParallelUnion::ParallelUnion(std::shared_ptr<Connection> connection, UnionSplit split)
    : m_connection(std::move(connection))
    , m_split(std::move(split))
    , m_moduleName("velka_union_" + QByteArray::number(++g_moduleCounter))
    , m_outer(m_split.outer(m_moduleName))
{
    m_registered = sqlite3_create_module_v2(m_connection->sqliteHandle(), m_moduleName.constData(), &Table::module(),
                                            this, nullptr)
        == SQLITE_OK;
    m_order.resize(m_split.branches.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    std::stable_sort(m_order.begin(), m_order.end(), [this](size_t a, size_t b) {
        return m_split.branches[a].sql.size() > m_split.branches[b].sql.size();
    });
}

ParallelUnion::~ParallelUnion()
{
    invalidate();
    if (m_registered && m_connection->isOpen())
        sqlite3_create_module_v2(m_connection->sqliteHandle(), m_moduleName.constData(), nullptr, nullptr, nullptr);
}

bool ParallelUnion::compile()
{
    if (!m_registered)
        return false;
    sqlite3* db = m_connection->sqliteHandle();
    for (const TranslatedSql& branch : m_split.branches) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, branch.sql.constData(), int(branch.sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr)
                != SQLITE_OK
            || !stmt || !sqlite3_stmt_readonly(stmt)) {
            sqlite3_finalize(stmt);
            return false;
        }
        m_branches.push_back(stmt);
        if (sqlite3_column_count(stmt) != sqlite3_column_count(m_branches.front()))
            return false;
    }
    m_columns = sqlite3_column_count(m_branches.front());
    if (m_columns == 0)
        return false;
    m_declaration = "CREATE TABLE x(";
    for (int i = 0; i < m_columns; ++i) {
        if (i > 0)
            m_declaration += ", ";
        m_declaration += quotedName(sqlite3_column_name(m_branches.front(), i));
        // The declared type gives the column the affinity it had in the subquery.
        if (const char* type = sqlite3_column_decltype(m_branches.front(), i))
            m_declaration += ' ' + quotedName(type);
    }
    m_declaration += ')';
    return true;
}

void ParallelUnion::resolve(BoundValues& values, const BoundValues::Lookup& params) const
{
    for (const TranslatedSql& branch : m_split.branches)
        values.resolve(branch.binds, params);
}

void ParallelUnion::arm(std::shared_ptr<const BoundValues> values)
{
    disarm();
    m_values = std::move(values);
}

void ParallelUnion::disarm()
{
    m_rows.clear();
    m_computed = false;
    m_values.reset(); // the table has nothing to give outside an execution of its statement
}

void ParallelUnion::invalidate()
{
    disarm();
    for (sqlite3_stmt*& stmt : m_branches) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    for (auto& [sibling, statements] : m_onSiblings) {
        for (sqlite3_stmt*& stmt : statements) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    m_onSiblings.clear();
    m_invalid = true;
}

int ParallelUnion::ensureRows(QByteArray& message)
{
    if (m_invalid || !m_values) {
        message = "the statement's branches are not ready to run";
        return SQLITE_MISUSE;
    }
    if (m_computed)
        return SQLITE_OK;
    const int rc = runAll(message);
    if (rc != SQLITE_OK) {
        m_rows.clear();
        return rc;
    }
    m_computed = true;
    return SQLITE_OK;
}

// A read lock on every schema file of the connection: reading a schema's version
// starts a read transaction on it, which lasts as long as a statement of the
// connection runs.
bool ParallelUnion::lockSchemas(sqlite3* db)
{
    for (int i = 0; const char* name = sqlite3_db_name(db, i); ++i) {
        if (sqlite3_stricmp(name, "main") == 0 || sqlite3_stricmp(name, "temp") == 0)
            continue;
        // The name is the database's own attach name, never outside input.
        const QByteArray sql = "PRAGMA " + quotedName(name) + ".schema_version";
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW)
            return false;
    }
    return true;
}

int ParallelUnion::runAll(QByteArray& message)
{
    const size_t n = m_split.branches.size();
    sqlite3* db = m_connection->sqliteHandle();
    m_rows.clear();
    for (size_t i = 0; i < n; ++i)
        m_rows.push_back(std::make_unique<Rows>());
    std::vector<Outcome> outcomes(n);

    // Siblings only outside an explicit transaction, and once this thread holds
    // the schemas' read locks.
    std::vector<SiblingConnection*> siblings;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const unsigned wanted = std::min({processors - 1, unsigned(n - 1), kMaxSiblings});
    if (wanted > 0 && sqlite3_get_autocommit(db) && lockSchemas(db))
        siblings = m_connection->siblings(int(wanted));

    std::atomic<size_t> next{0};
    std::atomic<bool> abort{false};

    // Runs branch k with a compiled statement; false when it did not end well.
    auto runBranch = [&](sqlite3* on, sqlite3_stmt* stmt, size_t k, Outcome& outcome) {
        int rc = m_values->bind(stmt, m_split.branches[k].binds);
        if (rc == SQLITE_OK) {
            Rows fresh;
            rc = fresh.collect(stmt, m_columns);
            if (rc == SQLITE_DONE)
                *m_rows[k] = std::move(fresh);
        }
        if (rc == SQLITE_DONE) {
            sqlite3_reset(stmt);
            outcome.state = Outcome::Done;
            return true;
        }
        outcome.code = rc;
        outcome.message = sqlite3_errmsg(on);
        sqlite3_reset(stmt);
        return false;
    };

    // The siblings' threads: each takes branches from the shared list until it is
    // empty. Whatever goes wrong there is left for this thread to run.
    std::mutex mutex;
    std::condition_variable finished;
    size_t running = 0;
    std::vector<std::thread> threads;
    for (size_t s = 0; s < siblings.size(); ++s) {
        SiblingConnection* sibling = siblings[s];
        auto entry = std::find_if(m_onSiblings.begin(), m_onSiblings.end(),
                                  [&](const auto& e) { return e.first == sibling; });
        if (entry == m_onSiblings.end()) {
            m_onSiblings.emplace_back(sibling, std::vector<sqlite3_stmt*>(n, nullptr));
            entry = std::prev(m_onSiblings.end());
        }
        std::vector<sqlite3_stmt*>* statements = &entry->second;
        sibling->stop = false;
        auto work = [&, sibling, statements] {
            sqlite3* on = sibling->handle();
            // One read transaction for all its branches, opened under this thread's locks.
            if (!sqlite3_get_autocommit(on))
                run(on, "ROLLBACK"); // left open by an earlier run that could not end it
            bool usable = run(on, "BEGIN") == SQLITE_OK;
            if (usable && !lockSchemas(on)) {
                usable = false;
                run(on, "ROLLBACK");
            }
            while (usable && !abort) {
                const size_t i = next.fetch_add(1);
                if (i >= n)
                    break;
                const size_t k = m_order[i];
                sqlite3_stmt*& stmt = (*statements)[k];
                const QByteArray& text = m_split.branches[k].sql;
                if (!stmt
                    && sqlite3_prepare_v3(on, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                          nullptr)
                        != SQLITE_OK) {
                    sqlite3_finalize(stmt);
                    stmt = nullptr;
                }
                Outcome& outcome = outcomes[k];
                if (stmt && runBranch(on, stmt, k, outcome))
                    outcome.onSibling = true;
                else
                    outcome.state = Outcome::Retry;
            }
            if (usable)
                run(on, "COMMIT");
            const std::lock_guard lock(mutex);
            --running;
            finished.notify_all();
        };
        try {
            {
                const std::lock_guard lock(mutex);
                ++running;
            }
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex);
            --running; // no thread: this one does the work
        }
    }

    // This thread's share.
    bool stopped = false;
    auto stopAll = [&] {
        abort = true;
        for (SiblingConnection* sibling : siblings)
            sibling->stop = true;
    };
    while (!abort) {
        const size_t i = next.fetch_add(1);
        if (i >= n)
            break;
        const size_t k = m_order[i];
        if (!runBranch(db, m_branches[k], k, outcomes[k])) {
            outcomes[k].state = Outcome::Failed;
            stopAll();
        }
    }
    // Wait for the siblings, serving the progress scope (a window kept alive, a stop):
    // once as this thread's share ends, so that a statement whose share here was too
    // short to reach the connection's progress handler still hears it, then at every
    // slice while a sibling runs.
    auto serveProgress = [&] {
        if (!StatementProgress::poll()) {
            stopped = true;
            stopAll();
        }
    };
    serveProgress();
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            if (finished.wait_for(lock, kWaitSlice, [&] { return running == 0; }))
                break;
            lock.unlock();
            serveProgress();
            lock.lock();
        }
    }
    for (std::thread& t : threads)
        t.join();
    for (const Outcome& o : outcomes)
        Engine::instance().counters().siblingBranches += o.onSibling ? 1 : 0;

    // What the siblings left undone is done here, in the text's order.
    for (size_t k = 0; k < n && !abort; ++k) {
        if (outcomes[k].state == Outcome::Done || outcomes[k].state == Outcome::Failed)
            continue;
        if (!runBranch(db, m_branches[k], k, outcomes[k])) {
            outcomes[k].state = Outcome::Failed;
            abort = true;
        }
    }
    if (stopped) {
        message = "interrupted";
        return SQLITE_INTERRUPT;
    }
    // The first failed branch in the text's order speaks for the statement.
    for (const Outcome& o : outcomes) {
        if (o.state == Outcome::Failed) {
            message = o.message;
            return o.code;
        }
    }
    return SQLITE_OK;
}

} // namespace velka::db
