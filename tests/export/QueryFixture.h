#pragma once
// An in-memory database named "Data_Base" with a table T whose columns give the
// field types an export meets: float, integer, date-time, date (an expression
// over a text column), text and memo.
#include "platform/db/Engine.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QString>

#include <memory>

namespace velka::xlsx::test {

struct QueryFixture {
    QueryFixture()
    {
        handle = db::Engine::instance().openDatabase(QStringLiteral("SQLITE"), {});
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setHandle(handle);
        exec(QStringLiteral("CREATE TABLE T (VALOR REAL, QTD INTEGER, MOMENTO DATE, DIA_TXT VARCHAR(10), "
                            "NOME VARCHAR(40), OBS CLOB)"));
    }
    ~QueryFixture()
    {
        database.setHandle(db::NoHandle);
        db::Engine::instance().closeDatabase(handle);
    }
    QueryFixture(const QueryFixture&) = delete;
    QueryFixture& operator=(const QueryFixture&) = delete;

    void exec(const QString& sql)
    {
        db::TQuery q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql(sql);
        q.ExecSQL();
    }

    // Three rows: values of every type, all nulls, early dates and a code with leading zeros.
    void insertSampleRows()
    {
        exec(QStringLiteral("INSERT INTO T VALUES (1234.5, 7, '2024-01-15 13:30:00', '2024-01-15', 'Ação & cia', "
                            "'linha 1\nlinha 2')"));
        exec(QStringLiteral("INSERT INTO T VALUES (NULL, NULL, NULL, NULL, NULL, NULL)"));
        exec(QStringLiteral("INSERT INTO T VALUES (-0.25, -3, '1900-01-01 00:00:00', '1900-03-01', '00123', NULL)"));
    }

    std::unique_ptr<db::TQuery> query(const QString& sql)
    {
        auto q = std::make_unique<db::TQuery>();
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->setSql(sql);
        q->Open();
        return q;
    }

    // VALOR, QTD, MOMENTO, DIA, NOME, OBS of T.
    std::unique_ptr<db::TQuery> sampleQuery(const QString& where = {})
    {
        return query(QStringLiteral("SELECT VALOR, QTD, MOMENTO, SUBSTR(DIA_TXT, 1, 10) AS DIA, NOME, OBS FROM T ") + where);
    }

    db::DbHandle handle = db::NoHandle;
    db::TDatabase database;
};

} // namespace velka::xlsx::test
