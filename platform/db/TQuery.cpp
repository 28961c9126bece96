/*
 * Runs a statement through a database found by name and presents its rows as a cursor with fields,
 * parameters and local edits. Opening goes from the connection to the prepared statement, then
 * binds parameters, fetches one row and derives the field types from it. Later rows are fetched
 * into m_rows as movement asks for them; a forward-only query drops rows it has passed and counts
 * them in m_rowBase. Edits change only the fetched rows in memory. Closing keeps the prepared
 * statement, while changing the text or the database discards it.
 */
#include "platform/db/TQuery.h"

#include "platform/db/StatementLimits.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FetchHook.h"
#include "platform/db/StatementLimits.h"
#include "platform/db/TDatabase.h"

#include <QRegularExpression>

#include <atomic>

namespace velka::db {

testhooks::FetchHook& testhooks::fetchHook()
{
    static FetchHook hook;
    return hook;
}

// Hands back the hook that was set before, so a caller can put it back afterwards.
testhooks::FetchHook testhooks::setFetchHook(FetchHook hook)
{
    FetchHook previous = std::move(fetchHook());
    fetchHook() = std::move(hook);
    return previous;
}

namespace {

// The kind of value a declared column type holds. Oracle DATE carries a time, so
// every declared date is a date-time.
FieldType typeFromDeclared(const QByteArray& declared)
{
    // Tests look for parts of the name and the first hit decides, so their order matters.
    // VARCHAR2(30) contains CHAR and becomes String, NUMBER(10,2) reaches NUM and becomes Float,
    // and TIMESTAMP becomes DateTime through TIME.
    const QByteArray t = declared.toUpper();
    if (t.isEmpty())
        return FieldType::Unknown;
    if (t.contains("DATE") || t.contains("TIME"))
        return FieldType::DateTime;
    if (t.contains("CLOB") || t.contains("LONG") || t.contains("MEMO"))
        return FieldType::Memo;
    if (t.contains("INT"))
        return FieldType::Integer;
    if (t.contains("CHAR") || t.contains("TEXT"))
        return FieldType::String;
    if (t.contains("BLOB") || t.contains("RAW") || t.contains("BINARY"))
        return FieldType::Blob;
    if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB") || t.contains("NUM") || t.contains("DEC")
        || t.contains("MONEY"))
        return FieldType::Float;
    return FieldType::Unknown;
}

// The kind of a value of a column without a declared type (an expression).
FieldType typeFromValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default: {
        const QString s = v.toString();
        // Length and parsing must both agree: only a text of exactly 19 characters can be a
        // date-time and one of exactly 10 a date. Anything else stays a string, even if it could
        // be read as a date.
        if (s.size() == 19 && dateTimeFromDbText(s).isValid())
            return FieldType::DateTime;
        if (s.size() == 10 && dateTimeFromDbText(s).isValid())
            return FieldType::Date;
        return FieldType::String;
    }
    }
}

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // "a\n" gives one line, as the break only ends it. An empty text keeps its single empty line.
    if (!lines.isEmpty() && lines.back().isEmpty() && !text.isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TQuery::TQuery(QObject* parent) : QObject(parent) {}

TQuery::~TQuery()
{
    // Destruction closes without raising the close events.
    BeforeClose = nullptr;
    AfterClose = nullptr;
    // Calls closeCursor() and not Close(), so the closed signal is not emitted from a query that
    // is being destroyed either.
    if (Active())
        closeCursor();
    m_statement.reset();
    detachFromDatabase();
}

void TQuery::setDatabaseName(const QString& name)
{
    if (name == m_databaseName)
        return;
    // The old cursor, statement and attachment belong to the old database, so they go before the
    // name changes. The new database is not looked up until a connection is needed.
    Close();
    UnPrepare();
    detachFromDatabase();
    m_databaseName = name;
}

void TQuery::setSessionName(const QString& name)
{
    Close();
    UnPrepare();
    detachFromDatabase();
    m_sessionName = name;
}

TDatabase* TQuery::Database() const
{
    // Looked up by name on each call, so the result is null until a database of that name is
    // registered. It can differ from m_database until the next acquireConnection().
    return TDatabase::find(m_databaseName, m_sessionName);
}

// --- SQL text ---

void TQuery::setSql(const QStringList& lines)
{
    // The query is closed even when the text turns out to be the same; only the parameters and the
    // prepared statement survive in that case.
    Close();
    // Writing back the same text keeps the parameters and the prepared statement.
    if (lines == m_sql)
        return;
    m_sql = lines;
    textChanged();
}

void TQuery::setSql(const QString& text)
{
    // The same text written back: no split, no comparison line by line.
    if (!text.isEmpty() && text == m_text) {
        Close();
        return;
    }
    setSql(splitLines(text));
}

void TQuery::sqlClear()
{
    setSql(QStringList());
}

void TQuery::sqlAdd(const QString& line)
{
    QStringList lines = m_sql;
    if (line.isEmpty())
        lines.append(QString());
    else
        lines.append(splitLines(line));
    // Each added line goes through setSql(), so it closes the query, drops the prepared statement
    // and reads the parameter names again.
    setSql(lines);
}

void TQuery::textChanged()
{
    // The counter is shared by all queries and atomic, so no two texts set in the process get the
    // same revision, whichever query or thread sets them.
    static std::atomic<quint64> revisions{0};
    UnPrepare();
    m_text = m_sql.join(QLatin1Char('\n'));
    m_revision = ++revisions;
    // A text past the limit is refused when it is prepared: it is not read for names here.
    const QStringList names = m_text.size() > MaxStatementChars ? QStringList() : parseParamNames(sqlText());
    std::vector<std::unique_ptr<TParam>> params;
    params.reserve(names.size());
    for (const QString& name : names) {
        auto param = std::make_unique<TParam>(name);
        // A parameter whose name remains keeps its value.
        if (TParam* old = FindParam(name)) {
            param->m_type = old->m_type;
            param->m_value = old->m_value;
            param->m_dbValue = old->m_dbValue;
            param->m_bound = old->m_bound;
        }
        params.push_back(std::move(param));
    }
    m_params = std::move(params);
}

// --- parameters ---

TParam& TQuery::Params(int index)
{
    if (index < 0 || index >= ParamCount())
        throw EDatabaseError(QStringLiteral("Parameter index %1 out of bounds").arg(index));
    return *m_params[static_cast<size_t>(index)];
}

TParam* TQuery::FindParam(const QString& name)
{
    for (auto& p : m_params) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

TParam& TQuery::ParamByName(const QString& name)
{
    // Throws for an unknown name; FindParam() is the variant that answers with a null pointer.
    if (TParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// --- open / execute ---

std::shared_ptr<Connection> TQuery::acquireConnection()
{
    TDatabase* db = Database();
    if (!db)
        throw EDatabaseError(QStringLiteral("Database '%1' not found").arg(m_databaseName));
    // The name may now lead to another TDatabase than last time. The query moves its attachment
    // before connecting, so that the right database closes it.
    if (m_database != db) {
        detachFromDatabase();
        m_database = db;
        db->attach(this);
    }
    return db->connection();
}

void TQuery::ensurePrepared(const std::shared_ptr<Connection>& connection)
{
    // The statement is reused only on the very connection that prepared it, and only while that is
    // open. The connection is held weakly, so a prepared query does not keep it alive; after a
    // reconnect the comparison fails and the text is prepared again.
    if (m_statement && m_statementConnection.lock() == connection && connection->isOpen())
        return;
    // Dropped before the new attempt, so a failed prepare leaves the query unprepared and not with
    // a statement of an old connection.
    m_statement.reset();
    if (sqlText().trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement available"));
    m_statement = connection->prepare(sqlText(), PrepareOptions{m_parallelBranches});
    m_statementConnection = connection;
}

void TQuery::setParallelBranches(bool on)
{
    if (on == m_parallelBranches)
        return;
    // The setting is passed to prepare(), so a statement prepared under the old one must go. This
    // also closes an open query.
    UnPrepare();
    m_parallelBranches = on;
}

void TQuery::setUniDirectional(bool on)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_uniDirectional = on;
}

void TQuery::Prepare()
{
    ensurePrepared(acquireConnection());
}

void TQuery::UnPrepare()
{
    // The cursor reads from the statement, so it has to be closed before the statement is
    // destroyed.
    if (Active())
        Close();
    m_statement.reset();
    m_statementConnection.reset();
}

bool TQuery::Prepared() const
{
    // A statement whose connection has closed or gone no longer counts as prepared, although
    // m_statement is still set.
    const auto connection = m_statementConnection.lock();
    return m_statement && connection && connection->isOpen();
}

void TQuery::bindValues()
{
    // The statement asks for its values by name, which FindParam() compares without regard to
    // case. A parameter that was never given a value is refused, not sent as null; a deliberate
    // null has to be bound.
    m_statement->execute([this](const QString& upperName) -> QVariant {
        TParam* p = FindParam(upperName);
        if (!p)
            throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(upperName));
        if (!p->Bound())
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(p->Name()));
        return p->boundValue();
    });
}

void TQuery::Open()
{
    if (Active())
        return;
    // Runs before the database is looked up and the text prepared, so a handler can still change
    // the SQL, the parameters or the database name.
    if (BeforeOpen)
        BeforeOpen(*this);
    const auto connection = acquireConnection();
    ensurePrepared(connection);
    bindValues();
    if (!m_statement->returnsRows()) {
        m_statement->finish();
        throw EDatabaseError(QStringLiteral("Error creating cursor handle: the statement returns no rows"));
    }
    m_columnCount = m_statement->columnCount();
    m_rows.reset(m_columnCount);
    m_rowBase = 0;
    m_fetchedAll = false;
    m_state = DataSetState::Browse;
    try {
        // One row is read before the fields are built, because a column without a declared type
        // takes its type from the first row's value.
        fetchOne();
        buildFields();
    } catch (...) {
        // Returns to the inactive state without BeforeClose, AfterClose or the closed signal, as
        // the query was never announced as open.
        closeCursor();
        throw;
    }
    // After opening, the cursor is on the first row and counts as at the beginning. An empty
    // result is at the beginning and the end together, with m_current at -1.
    m_bof = true;
    m_eof = m_rows.rows() == 0;
    m_current = m_rows.rows() > 0 ? 0 : -1;
    emit opened();
    if (m_rows.rows() > 0)
        emit rowsFetched(0, 0);
    if (AfterOpen)
        AfterOpen(*this);
}

void TQuery::ExecSQL()
{
    if (Active())
        Close();
    const auto connection = acquireConnection();
    ensurePrepared(connection);
    try {
        bindValues();
    } catch (...) {
        // Ends the failed execution but keeps the statement prepared, so the caller can correct a
        // parameter and run it again.
        m_statement->finish();
        throw;
    }
    // The count is taken before finish() ends the execution.
    m_rowsAffected = m_statement->rowsAffected();
    m_statement->finish();
}

void TQuery::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    closeCursor();
    emit closed();
    if (AfterClose)
        AfterClose(*this);
}

void TQuery::closeCursor()
{
    // Ends the execution but keeps the statement, so opening again needs no new prepare. A pending
    // edit is discarded with the rows, not posted.
    if (m_statement)
        m_statement->finish();
    m_fields.clear();
    m_rows.reset(0);
    m_rowBase = 0;
    m_editRow.clear();
    m_columnCount = 0;
    m_current = -1;
    // A closed query is at both ends at once, so a loop that runs until the end stops at once.
    m_eof = m_bof = true;
    m_fetchedAll = true;
    m_state = DataSetState::Inactive;
}

void TQuery::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TQuery::buildFields()
{
    // Each column tries its declared type, then the value in the first row. An expression such as
    // COUNT(*) usually has no declared type and becomes Integer from its value. If that value is
    // null the column stays Unknown and is counted in m_undecided, for fetchOne() to settle later.
    m_fields.clear();
    m_undecided = 0;
    for (int c = 0; c < m_columnCount; ++c) {
        const QByteArray declared = m_statement->declaredType(c);
        FieldType type = typeFromDeclared(declared);
        if (type == FieldType::Unknown && m_rows.rows() > 0 && m_rows.row(0)[c].kind != Cell::Null)
            type = typeFromValue(m_rows.value(0, c));
        if (type == FieldType::Unknown)
            ++m_undecided;
        m_fields.push_back(std::make_unique<TField>(this, c, m_statement->columnName(c), type, declared));
    }
}

bool TQuery::fetchOne()
{
    if (m_fetchedAll || !m_statement)
        return false;
    // The row is appended first so that fetch() can write straight into the store. It must be
    // dropped again when there is no further row or the fetch fails, or a blank row would show at
    // the end.
    Cell* row = m_rows.appendRow();
    bool got = false;
    try {
        got = m_statement->fetch(row, m_rows);
    } catch (...) {
        m_rows.dropLastRow();
        // After an error nothing more is read from the statement; the rows fetched before it
        // remain usable.
        m_fetchedAll = true;
        throw;
    }
    if (!got) {
        m_rows.dropLastRow();
        m_fetchedAll = true;
        return false;
    }
    // Columns without a declared type take the kind of their first non-null value.
    if (m_undecided == 0)
        return true;
    for (auto& f : m_fields) {
        if (f->m_type == FieldType::Unknown) {
            const Cell& v = row[f->m_index];
            if (v.kind != Cell::Null) {
                f->m_type = typeFromValue(RowStore::value(v));
                // Counts down to zero as types are found, after which rows are no longer examined.
                // Later values do not change a type once it is set.
                --m_undecided;
            }
        }
    }
    return true;
}

int TQuery::fetchMore(int count)
{
    // Remembered so that one signal can report the whole block: with 10 rows held and 5 more read
    // it reports 10 to 14. The return value falls below count only when the rows ran out.
    const int first = m_rows.rows();
    int got = 0;
    while (got < count && fetchOne()) {
        ++got;
        // The count runs over all queries and grows only while a hook is set. The row that Open()
        // reads does not pass here and is not counted.
        if (testhooks::fetchHook()) {
            static long long fetched = 0;
            testhooks::fetchHook()(++fetched);
        }
    }
    if (got > 0)
        emit rowsFetched(first, m_rows.rows() - 1);
    return got;
}

int TQuery::fetchedRowCount() const
{
    return m_rows.rows();
}

void TQuery::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TQuery::checkBrowse()
{
    checkActive();
    // Leaving a row or searching keeps the changes made to it; only Cancel() or closing the query
    // drops them.
    if (m_state == DataSetState::Edit)
        Post();
}

void TQuery::moveTo(int row)
{
    // Leaves m_bof and m_eof to the callers, since the same row can be reached with different
    // flags. The signal carries the row's place in the whole result, dropped rows included.
    const bool changed = row != m_current;
    m_current = row;
    if (changed)
        emit currentRowChanged(m_rowBase + row);
}

// Rows a forward-only query holds before it drops them: under the first block
// of the row store, so it never takes the large blocks.
constexpr int kForwardOnlyRows = 32;

void TQuery::keepCurrentRowOnly()
{
    // The values are copied out first because reset() takes away the cells they are read from.
    std::vector<QVariant> kept;
    kept.reserve(static_cast<size_t>(m_columnCount));
    const Cell* current = m_rows.row(m_current);
    for (int c = 0; c < m_columnCount; ++c)
        kept.push_back(RowStore::value(current[c]));
    // With rows 0 to 31 held and the cursor on 31, the base rises from 0 to 31 and the cursor
    // becomes 0. Base plus cursor is still 31, so record numbers go on without a jump.
    m_rowBase += m_current;
    m_rows.reset(m_columnCount);
    Cell* row = m_rows.appendRow();
    for (int c = 0; c < m_columnCount; ++c)
        m_rows.set(row[c], kept[static_cast<size_t>(c)]);
    m_current = 0;
}

void TQuery::refuseBackward() const
{
    if (m_uniDirectional)
        throw EDatabaseError(QStringLiteral("Operation not allowed on a unidirectional dataset"));
}

// --- cursor ---

void TQuery::First()
{
    checkBrowse();
    // A forward-only query may still call First() while it stands on the very first row, or is
    // empty. Rows already dropped count through m_rowBase, so being on the first held row is not
    // enough.
    if (m_rowBase + m_current > 0)
        refuseBackward();
    m_bof = true;
    m_eof = m_rows.rows() == 0;
    if (m_rows.rows() > 0)
        moveTo(0);
}

void TQuery::Next()
{
    checkBrowse();
    if (m_eof)
        return;
    // Rows are dropped only when the cursor is on the last one held and the next must be fetched,
    // so no row still ahead is lost. After a drop one row is left, and 31 more fit before the
    // next.
    if (m_uniDirectional && m_current + 1 == m_rows.rows() && m_rows.rows() >= kForwardOnlyRows)
        keepCurrentRowOnly();
    if (m_current + 1 < m_rows.rows() || fetchMore(1) == 1) {
        moveTo(m_current + 1);
        m_bof = false;
    } else {
        // The cursor stays on the last row when the end is reached; the flag alone changes, so the
        // fields still show that row.
        m_eof = true;
    }
}

void TQuery::Prior()
{
    checkBrowse();
    refuseBackward();
    // Stepping back from the first row sets the flag and leaves the cursor where it is.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
    m_bof = false;
    m_eof = false;
}

void TQuery::Last()
{
    checkBrowse();
    // Reads the rest of the result into memory. Blocks of 1024 mean one rowsFetched signal for
    // each block and not for each row.
    while (fetchMore(1024) > 0) {
    }
    m_eof = true;
    // With a single row the last is also the first, and an empty result is at both ends.
    m_bof = m_rows.rows() <= 1;
    if (m_rows.rows() > 0)
        moveTo(m_rows.rows() - 1);
}

int TQuery::MoveBy(int distance)
{
    int moved = 0;
    // Moves in single steps through Next() and Prior(), so their signals, posting of edits and
    // forward-only rules hold at each row.
    while (distance > 0 && !m_eof) {
        const int before = m_current;
        Next();
        if (m_current == before)
            break;
        ++moved;
        --distance;
    }
    while (distance < 0 && !m_bof) {
        const int before = m_current;
        Prior();
        if (m_current == before)
            break;
        --moved;
        ++distance;
    }
    return moved;
}

bool TQuery::IsEmpty() const
{
    return !Active() || m_rows.rows() == 0;
}

int TQuery::RecordCount()
{
    checkActive();
    // The server-side total is not asked for: counting means fetching every remaining row. On a
    // large result this costs the time and memory of reading it all.
    while (fetchMore(1024) > 0) {
    }
    // Rows a forward-only query has dropped are no longer in the store, so their number is added
    // back.
    return m_rowBase + m_rows.rows();
}

void TQuery::setRecNo(int recNo)
{
    checkBrowse();
    if (m_uniDirectional) {
        if (recNo < RecNo())
            refuseBackward();
        MoveBy(recNo - RecNo());
        return;
    }
    // Fetches just far enough: record 5 needs five rows and becomes row 4. A number outside the
    // result is ignored and leaves the cursor in place, though by then all rows may have been
    // fetched.
    while (recNo > m_rows.rows() && fetchMore(1) == 1) {
    }
    if (recNo < 1 || recNo > m_rows.rows())
        return;
    moveTo(recNo - 1);
    m_bof = false;
    m_eof = false;
}

namespace {

bool locateMatch(const QVariant& stored, FieldType type, const QVariant& wanted, LocateOptions options)
{
    // Null matches only null, and an invalid variant counts as null. An empty string is not null
    // and falls through to the comparisons below.
    if (stored.isNull() || wanted.isNull() || !wanted.isValid())
        return stored.isNull() && (wanted.isNull() || !wanted.isValid());
    const QVariant value = fieldvalue::asVariant(stored, type);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double: {
        bool ok = false;
        // Numbers are compared as doubles, so the text "12" finds the number 12. A text that is no
        // number matches nothing, and the partial-key option has no effect here.
        const double w = wanted.toDouble(&ok);
        return ok && w == value.toDouble();
    }
    case QMetaType::QDateTime: {
        // A plain date means midnight of that day, so it finds only values without a later time of
        // day. Text that Qt cannot read is tried in the database's own form.
        QDateTime w = wanted.typeId() == QMetaType::QDate ? QDateTime(wanted.toDate(), QTime(0, 0)) : wanted.toDateTime();
        if (!w.isValid())
            w = dateTimeFromDbText(wanted.toString());
        return w == value.toDateTime();
    }
    default: {
        const QString s = value.toString();
        const QString w = wanted.toString();
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options & loPartialKey)
            return s.startsWith(w, cs);
        return s.compare(w, cs) == 0;
    }
    }
}

} // namespace

bool TQuery::Locate(const QString& fieldNames, const QVariant& values, LocateOptions options)
{
    checkBrowse();
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A single value is wrapped into a list, so one field can be searched without building one.
    // Several fields, as in "A;B", need a list with one value each, in the same order.
    QVariantList wanted = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (wanted.size() != names.size())
        throw EDatabaseError(QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(wanted.size()));
    std::vector<TField*> fields;
    refuseBackward();
    for (const QString& n : names)
        fields.push_back(&FieldByName(n.trimmed()));
    // The search starts at the first row, not at the cursor, and fetches more as it goes. If
    // nothing matches, the whole result has been read and the cursor has not moved.
    for (int row = 0;; ++row) {
        if (row >= m_rows.rows() && fetchMore(1) == 0)
            return false;
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = locateMatch(cell(row, fields[i]->Index()), fields[i]->DataType(), wanted[static_cast<qsizetype>(i)], options);
        if (all) {
            moveTo(row);
            m_bof = false;
            m_eof = false;
            return true;
        }
    }
}

// --- fields ---

TField& TQuery::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index %1 out of bounds").arg(index));
    return *m_fields[static_cast<size_t>(index)];
}

TField* TQuery::FindField(const QString& name)
{
    for (auto& f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TField& TQuery::FieldByName(const QString& name)
{
    // Throws for an unknown name; FindField() answers with a null pointer instead. With two
    // columns of the same name both find the first.
    if (TField* f = FindField(name))
        return *f;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QStringList TQuery::fieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->FieldName();
    return names;
}

// --- row access ---

QVariant TQuery::cell(int row, int column) const
{
    return m_rows.value(row, column);
}

QVariant TQuery::value(int row, int column) const
{
    // Positions outside the fetched rows give an invalid value and no error, and nothing is
    // fetched to reach them.
    if (row < 0 || row >= m_rows.rows() || column < 0 || column >= m_columnCount)
        return QVariant();
    // The row being edited shows its pending values before they are posted.
    if (m_state == DataSetState::Edit && row == m_current)
        return m_editRow[static_cast<size_t>(column)];
    return cell(row, column);
}

const Cell* TQuery::currentCell(int column) const
{
    checkActive();
    // During an edit the values are in m_editRow and not in the store, so there is no cell to
    // point at and currentValue() has to be used. The same holds when there is no current row.
    if (m_state == DataSetState::Edit || m_current < 0)
        return nullptr;
    return m_rows.row(m_current) + column;
}

QVariant TQuery::currentValue(int column) const
{
    checkActive();
    if (m_state == DataSetState::Edit)
        return m_editRow[static_cast<size_t>(column)];
    if (m_current < 0)
        return QVariant();
    return cell(m_current, column);
}

// --- cached edits ---

void TQuery::setCachedUpdates(bool on)
{
    // Can be switched only while closed; setting the value it already has is accepted at any time.
    if (Active() && on != m_cachedUpdates)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_cachedUpdates = on;
}

void TQuery::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit)
        return;
    if (!m_cachedUpdates)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_current < 0)
        throw EDatabaseError(QStringLiteral("Cannot edit an empty dataset"));
    // The whole row is copied and edits go to the copy, so Cancel() needs only to throw it away.
    m_editRow.clear();
    for (int c = 0; c < m_columnCount; ++c)
        m_editRow.push_back(cell(m_current, c));
    m_state = DataSetState::Edit;
}

void TQuery::Post()
{
    if (m_state != DataSetState::Edit)
        return;
    Cell* row = m_rows.row(m_current);
    // Writes the copy back into the store and sends nothing to the database; the changed values
    // last until the query is closed.
    for (int c = 0; c < m_columnCount; ++c)
        m_rows.set(row[c], m_editRow[static_cast<size_t>(c)]);
    m_editRow.clear();
    m_state = DataSetState::Browse;
    emit rowChanged(m_current);
}

void TQuery::Cancel()
{
    if (m_state != DataSetState::Edit)
        return;
    m_editRow.clear();
    m_state = DataSetState::Browse;
    // Listeners may have shown the pending values, so they are told to read the row again although
    // the store did not change.
    emit rowChanged(m_current);
}

void TQuery::writeCurrent(int column, const QVariant& value)
{
    checkActive();
    // Writing needs a preceding Edit(), because m_editRow is empty otherwise. The value is kept as
    // given, without the conversion that setValue() makes.
    if (m_state != DataSetState::Edit)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    m_editRow[static_cast<size_t>(column)] = value;
}

void TQuery::setValue(int row, int column, const QVariant& value)
{
    checkActive();
    if (!m_cachedUpdates)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    // Reaches any fetched row without moving the cursor or calling Edit(), but does not fetch
    // further rows.
    if (row < 0 || row >= m_rows.rows() || column < 0 || column >= m_columnCount)
        throw EDatabaseError(QStringLiteral("Row %1, column %2 out of bounds").arg(row).arg(column));
    const TField& f = *m_fields[static_cast<size_t>(column)];
    const QVariant stored = fieldvalue::normalize(value, f.DataType(), f.FieldName());
    m_rows.set(m_rows.row(row)[column], stored);
    // If that row is being edited, the copy is updated as well; otherwise Post() would write the
    // older value back over this one.
    if (m_state == DataSetState::Edit && row == m_current)
        m_editRow[static_cast<size_t>(column)] = stored;
    emit rowChanged(row);
}

void TQuery::detachFromDatabase()
{
    // The pointer is null when the query never connected or when its database was destroyed first,
    // as TDatabase clears it.
    if (m_database)
        m_database->detach(this);
    m_database = nullptr;
}

} // namespace velka::db
