#pragma once
// The rows a report walks. The engine only needs a cursor (first, next, eof)
// and field values by name, so any data source can feed a report: a query of
// the database engine (QueryPipeline), rows in memory, or rows computed on the fly.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace velka::report {

class DataPipeline {
public:
    virtual ~DataPipeline() = default;

    // Called when a report starts walking the pipeline: opens a closed data set.
    virtual void open() {}
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    // Column of a field by name, matched without regard to case; -1 when absent.
    // Resolved once per walk; value() is then called with the column.
    virtual int fieldIndex(const QString& name) const = 0;
    // The value of a column in the current row. Null for SQL NULL.
    virtual QVariant value(int column) const = 0;

    // Convenience: the value of a field by name (null when absent).
    QVariant value(const QString& name) const
    {
        const int column = fieldIndex(name);
        return column < 0 ? QVariant() : value(column);
    }
};

// Rows held in memory (tests, small lists built in code).
class MemoryPipeline : public DataPipeline {
public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QStringList fields, std::vector<QVariantList> rows = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {}

    void setFields(QStringList fields) { m_fields = std::move(fields); }
    void setRows(std::vector<QVariantList> rows) { m_rows = std::move(rows); m_current = 0; }
    void addRow(QVariantList row) { m_rows.push_back(std::move(row)); }
    const std::vector<QVariantList>& rows() const { return m_rows; }
    using DataPipeline::value;
    // How many times a walk started (first() calls); tests read it.
    int firstCalls() const { return m_firstCalls; }

    void first() override { m_current = 0; ++m_firstCalls; }
    void next() override
    {
        if (m_current < m_rows.size())
            ++m_current;
    }
    bool eof() const override { return m_current >= m_rows.size(); }
    int fieldIndex(const QString& name) const override
    {
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }
    QVariant value(int column) const override
    {
        if (m_current >= m_rows.size() || column < 0)
            return {};
        const QVariantList& row = m_rows[m_current];
        return column < row.size() ? row[column] : QVariant();
    }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    size_t m_current = 0;
    int m_firstCalls = 0;
};

} // namespace velka::report
