#pragma once
// A report pipeline over a query of the database engine: the report walks the
// query's cursor and reads its typed fields. A closed query is opened when the
// report starts walking it.
#include "platform/report/DataPipeline.h"

namespace velka::db {
class TQuery;
}

namespace velka::report {

class QueryPipeline : public DataPipeline {
public:
    explicit QueryPipeline(velka::db::TQuery& query) : m_query(query) {}

    velka::db::TQuery& query() const { return m_query; }

    void open() override;
    void first() override;
    void next() override;
    bool eof() const override;
    int fieldIndex(const QString& name) const override;
    QVariant value(int column) const override;

private:
    velka::db::TQuery& m_query;
};

} // namespace velka::report
