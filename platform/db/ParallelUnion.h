#pragma once
// Not part of the engine's interface: hidden in the engine library.
//
// Runs the branches of a statement's UNION ALL (UnionSplit.h) at the same time:
// the connection's thread takes one branch after the other, and each sibling
// connection (SiblingConnection.h) on a thread of its own does the same, from one
// shared list, longest text first. The rest of the statement reads their rows
// from a table of this object (an eponymous virtual table registered on the
// connection under a name of its own), in the order of the text, branch after
// branch, exactly as it would have read the subquery: the same rows, values and
// order, so the same groups, sums and sort.
//
// - The branches run once per execution, when the statement first reads the
//   table (inside its first sqlite3_step); each branch's rows are kept until the
//   statement has read them (or the execution ends, disarm()). A statement that
//   reads the table again runs the branches again.
// - One state of the database for all: the connection's thread first takes a read
//   lock on every schema file (no other connection can commit while it holds
//   them); each sibling then opens its read transaction under those locks.
// - A branch a sibling cannot run (it does not compile there, the database is
//   busy) is run by the connection's thread; an error of a branch on the
//   connection stops the others and is the statement's error, with the
//   database's message, as if it had run whole.
// - While it waits for the siblings, the connection's thread keeps the thread's
//   StatementProgress scope served (a window alive); a stop there stops every
//   branch ("interrupted").
// - Inside an explicit transaction (whose changes the siblings would not see),
//   or without siblings, the connection's thread runs every branch itself.
#include "platform/db/BoundValues.h"
#include "platform/db/UnionSplit.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velka::db {

class Connection;
class SiblingConnection;

class ParallelUnion {
public:
    // Registers the rows' table on the connection (embedded database).
    ParallelUnion(std::shared_ptr<Connection> connection, UnionSplit split);
    ~ParallelUnion();
    ParallelUnion(const ParallelUnion&) = delete;
    ParallelUnion& operator=(const ParallelUnion&) = delete;

    // Compiles every branch on the connection and declares the table's columns
    // (named as the first branch names them, with its declared types). false when
    // a branch does not compile on its own or the branches' column counts differ:
    // the statement is then compiled whole (and reports its own errors).
    bool compile();

    // The statement to compile in place of the whole: the outer text reading the table.
    const TranslatedSql& outer() const { return m_outer; }

    // Looks up the values every branch binds.
    void resolve(BoundValues& values, const BoundValues::Lookup& params) const;

    // The next execution's values (resolved); its rows are computed when the
    // statement first reads the table.
    void arm(std::shared_ptr<const BoundValues> values);
    // The execution ended: its rows are dropped.
    void disarm();
    // The connection is closing: every compiled branch is finalized; later use fails.
    void invalidate();

    struct Rows;   // one branch's rows
    struct Table;  // the virtual table's callbacks
private:
    struct Outcome;

    // Runs the branches if this execution has not yet. Returns SQLITE_OK, or an
    // error code with its message in `message`.
    int ensureRows(QByteArray& message);
    int runAll(QByteArray& message);
    bool lockSchemas(sqlite3* db);

    std::shared_ptr<Connection> m_connection;
    UnionSplit m_split;
    QByteArray m_moduleName;
    TranslatedSql m_outer;
    QByteArray m_declaration; // CREATE TABLE x(...) for the table's columns
    int m_columns = 0;
    std::vector<size_t> m_order; // branches, longest text first
    std::vector<sqlite3_stmt*> m_branches; // compiled on the connection
    // Compiled on each sibling, on the sibling's thread, as first needed.
    std::vector<std::pair<SiblingConnection*, std::vector<sqlite3_stmt*>>> m_onSiblings;
    std::shared_ptr<const BoundValues> m_values;
    std::vector<std::unique_ptr<Rows>> m_rows; // by branch; empty until computed
    bool m_computed = false;
    int m_cursors = 0; // the table's open cursors
    bool m_registered = false;
    bool m_invalid = false;
};

} // namespace velka::db
