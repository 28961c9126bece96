/*
 * Forwards the report's walk to the query, so the cursor position is kept by the query and not
 * here.
 */
#include "platform/report/QueryPipeline.h"

#include "platform/db/TQuery.h"

namespace velka::report {

void QueryPipeline::open()
{
    if (!m_query.Active())
        m_query.Open();
}

void QueryPipeline::first()
{
    m_query.First();
}

void QueryPipeline::next()
{
    m_query.Next();
}

bool QueryPipeline::eof() const
{
    return m_query.Eof();
}

int QueryPipeline::fieldIndex(const QString& name) const
{
    velka::db::TField* field = m_query.FindField(name);
    return field ? field->Index() : -1;
}

// A column out of range, such as the -1 fieldIndex() returns for an unknown name, gives an invalid
// QVariant.
QVariant QueryPipeline::value(int column) const
{
    if (column < 0 || column >= m_query.FieldCount())
        return {};
    return m_query.Fields(column).AsVariant();
}

} // namespace velka::report
