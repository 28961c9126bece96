#pragma once
// A query on a named database: SQL text as a list of lines with named
// parameters, a cursor over the result with typed fields, and cached edits.
//
// Rows are read from the database as the cursor (or a view) needs them and kept,
// so moving back is free. Opening again with an unchanged text reuses the
// prepared statement. Changing the text closes the query and rebuilds the
// parameter list; parameters whose names remain keep their values.
#include "platform/db/DbExport.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/db/RowStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace velka::db {

class TDatabase;
class Connection;
class PreparedStatement;

enum class DataSetState { Inactive, Browse, Edit };

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = int;

class VELKA_DB_EXPORT TQuery : public QObject {
    Q_OBJECT
public:
    explicit TQuery(QObject* parent = nullptr);
    ~TQuery() override;

    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name); // closes the query
    QString SessionName() const { return m_sessionName; }
    void setSessionName(const QString& name);
    // The database the name resolves to now, or nullptr.
    TDatabase* Database() const;

    // --- SQL text ---
    const QStringList& SQL() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text); // split into lines
    void sqlClear();
    void sqlAdd(const QString& line);
    // The lines joined by line feeds (kept, not joined again on every call).
    QString sqlText() const { return m_text; }
    // Identifies the current text: a number no other text of any query had, taken
    // anew each time the text changes (and the parameter list is rebuilt). Writing
    // back the same text keeps it, so equal numbers mean no text work was done.
    quint64 sqlRevision() const { return m_revision; }

    // Embedded database: the branches of the statement's first UNION ALL in a FROM
    // run at the same time, each on a connection of its own, with the same rows in
    // the same order as the statement run whole. For statements that compute for
    // long (a report's); a short one would pay for a thread. Off by default; a
    // change takes effect at the next preparation.
    bool parallelBranches() const { return m_parallelBranches; }
    void setParallelBranches(bool on);

    // Forward only: rows the cursor has left are dropped, a few at a time, so a
    // result of any length is read in the memory of a few rows. For a query
    // read once from its first row to its last (an export), never one a view
    // shows. Moving back (Prior, First past the first row, Locate, an earlier
    // RecNo) then throws EDatabaseError; RecNo and RecordCount still count from
    // the first row. Throws EDatabaseError while the query is open.
    bool UniDirectional() const { return m_uniDirectional; }
    void setUniDirectional(bool on);

    // --- parameters ---
    int ParamCount() const { return static_cast<int>(m_params.size()); }
    TParam& Params(int index);
    // Throws EDatabaseError "Parameter 'X' not found".
    TParam& ParamByName(const QString& name);
    TParam* FindParam(const QString& name);

    // --- open / execute ---
    void Open();
    // Runs a statement that returns no rows (also BEGIN ... END; blocks and SET ROLE).
    void ExecSQL();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active);
    DataSetState State() const { return m_state; }
    // Compiles the statement now (Open does it when needed). UnPrepare drops it.
    void Prepare();
    void UnPrepare();
    bool Prepared() const;
    // Rows changed by the last ExecSQL.
    int RowsAffected() const { return m_rowsAffected; }

    // Before the statement is prepared: a handler may still rewrite the text.
    std::function<void(TQuery& sender)> BeforeOpen;
    std::function<void(TQuery& sender)> AfterOpen;
    std::function<void(TQuery& sender)> BeforeClose;
    std::function<void(TQuery& sender)> AfterClose;

    // --- cursor ---
    void First();
    void Next();
    void Prior();
    void Last();
    // Moves by distance rows; returns how many it moved.
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    // Reads all rows to count them.
    int RecordCount();
    // 1-based number of the current row (0 when there is none).
    int RecNo() const { return m_current >= 0 ? m_rowBase + m_current + 1 : 0; }
    void setRecNo(int recNo);
    // Finds the first row whose fields (names separated by ';') equal the values
    // (one QVariant, or a QVariantList for several fields); makes it current.
    bool Locate(const QString& fieldNames, const QVariant& values, LocateOptions options = 0);

    // --- fields ---
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField& Fields(int index);
    // Throws EDatabaseError "Field 'X' not found".
    TField& FieldByName(const QString& name);
    TField* FindField(const QString& name);
    QStringList fieldNames() const;

    // --- cached edits: changes stay in the fetched rows, nothing is written back ---
    bool CachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on);
    void Edit();
    void Post();
    void Cancel();

    // --- row access for views (no cursor movement) ---
    int fetchedRowCount() const;
    bool fetchedAll() const { return m_fetchedAll; }
    // Reads up to count more rows; returns how many arrived.
    int fetchMore(int count);
    // The stored value of a fetched row (see Fields.h for the representation).
    QVariant value(int row, int column) const;
    // Sets a fetched row's value locally (cached updates only).
    void setValue(int row, int column, const QVariant& value);
    int currentRow() const { return m_current; }

signals:
    void opened();
    void closed();
    // Rows first..last were appended to the fetched rows.
    void rowsFetched(int first, int last);
    // A fetched row's values changed locally.
    void rowChanged(int row);
    void currentRowChanged(int row);

private:
    friend class TField;
    friend class TDatabase;

    struct Column {
        QString name;
        QByteArray declaredType;
    };

    void textChanged();
    std::shared_ptr<Connection> acquireConnection();
    void ensurePrepared(const std::shared_ptr<Connection>& connection);
    void bindValues();
    void closeCursor();
    void buildFields();
    bool fetchOne();
    void checkActive() const;
    void checkBrowse();
    void moveTo(int row);
    // Forward only: drops every fetched row but the current one.
    void keepCurrentRowOnly();
    void refuseBackward() const;
    QVariant cell(int row, int column) const;
    QVariant currentValue(int column) const;
    // The stored cell of the current row; nullptr while editing or without a row.
    const Cell* currentCell(int column) const;
    void writeCurrent(int column, const QVariant& value);
    void detachFromDatabase();

    QString m_databaseName;
    QString m_sessionName = QStringLiteral("Default");
    QPointer<TDatabase> m_database; // the database this query is attached to
    QStringList m_sql;
    QString m_text; // m_sql joined
    quint64 m_revision = 0;
    std::vector<std::unique_ptr<TParam>> m_params;
    std::vector<std::unique_ptr<TField>> m_fields;
    std::unique_ptr<PreparedStatement> m_statement;
    std::weak_ptr<Connection> m_statementConnection;

    DataSetState m_state = DataSetState::Inactive;
    bool m_cachedUpdates = false;
    bool m_parallelBranches = false;
    int m_columnCount = 0;
    int m_undecided = 0; // fields whose type waits for a non-null value
    bool m_uniDirectional = false;
    RowStore m_rows; // fetched rows
    int m_rowBase = 0; // rows dropped before the first of m_rows (forward only)
    std::vector<QVariant> m_editRow;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_fetchedAll = true;
    int m_rowsAffected = 0;
};

} // namespace velka::db
