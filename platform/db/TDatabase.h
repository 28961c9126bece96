#pragma once
// A named database component. Queries reach it by its DatabaseName (compared
// without regard to case, within its session). It either borrows a connection
// that someone else opened (setHandle) or, when a query needs it and it holds
// no handle, opens a connection of its own from its parameter list and then
// raises AfterConnect.
#include "platform/db/DbExport.h"
#include "platform/db/Engine.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace velka::db {

class Connection;
class TQuery;

class VELKA_DB_EXPORT TDatabase : public QObject {
    Q_OBJECT
public:
    explicit TDatabase(QObject* parent = nullptr);
    ~TDatabase() override;

    // The registered database of that name in a session, or nullptr.
    static TDatabase* find(const QString& databaseName, const QString& sessionName = QStringLiteral("Default"));

    QString DatabaseName() const { return m_databaseName; }
    // Throws when another TDatabase of the same session already carries the name.
    void setDatabaseName(const QString& name);

    QString SessionName() const { return m_sessionName; }
    void setSessionName(const QString& name); // only while not connected

    QString DriverName() const { return m_driverName; }
    void setDriverName(const QString& name); // only while not connected

    // name=value lines. Refused while connected ("Cannot perform this operation
    // on an open database"): drop the handle first.
    const QStringList& Params() const { return m_params; }
    void setParams(const QStringList& params);
    void setParams(const QString& text); // split into lines (CR LF, LF or CR)
    // The value of a name=value line (name compared without regard to case); empty when missing.
    QString paramValue(const QString& name) const;

    // Borrows a connection opened elsewhere. NoHandle releases it: the owner's
    // connection stays open; a connection of its own is closed. Either way the
    // attached datasets are closed first. AfterConnect never runs here.
    DbHandle Handle() const { return m_handle; }
    void setHandle(DbHandle handle);

    bool Connected() const { return m_handle != NoHandle; }
    bool ownsConnection() const { return m_ownsConnection; }
    // Opens a connection of its own from Params (no-op when connected), then AfterConnect.
    void Open();
    // Closes the attached datasets, then releases or closes the connection.
    void Close();

    // Raised after the component opened a connection of its own. If it throws,
    // the connection stays open (later queries use it without running it again)
    // and the error reaches whoever needed the connection.
    std::function<void(TDatabase& sender)> AfterConnect;

    void CloseDataSets();
    QList<TQuery*> DataSets() const { return m_dataSets; }
    int DataSetCount() const { return static_cast<int>(m_dataSets.size()); }

    // Transactions on the connection (the embedded database starts in autocommit).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The connection queries run on; connects first when needed (see Open).
    std::shared_ptr<Connection> connection();

private:
    friend class TQuery;
    void attach(TQuery* query);
    void detach(TQuery* query);
    void release();

    QString m_databaseName;
    QString m_sessionName = QStringLiteral("Default");
    QString m_driverName = QStringLiteral("ORACLE");
    QStringList m_params;
    DbHandle m_handle = NoHandle;
    bool m_ownsConnection = false;
    QList<TQuery*> m_dataSets;
};

} // namespace velka::db
