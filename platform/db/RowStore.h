#pragma once
// The fetched rows of an open query: blocks of rows that never move once
// written, so reading more rows costs no copying of the ones already held.
#include <QVariant>

#include <memory>
#include <vector>

namespace velka::db {

class RowStore {
public:
    void reset(int columns)
    {
        m_blocks.clear();
        m_columns = columns;
        m_rows = 0;
    }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    // A fresh row of nulls at the end.
    QVariant* appendRow()
    {
        const size_t block = static_cast<size_t>(m_rows) / kBlockRows;
        if (block == m_blocks.size())
            m_blocks.push_back(std::make_unique<QVariant[]>(static_cast<size_t>(kBlockRows * m_columns)));
        return row(m_rows++);
    }

    // Takes back the row appendRow gave last (a fetch that found no row).
    void dropLastRow()
    {
        QVariant* r = row(--m_rows);
        for (int c = 0; c < m_columns; ++c)
            r[c] = QVariant();
    }

    QVariant* row(int r)
    {
        return m_blocks[static_cast<size_t>(r) / kBlockRows].get() + (static_cast<size_t>(r) % kBlockRows) * static_cast<size_t>(m_columns);
    }
    const QVariant* row(int r) const { return const_cast<RowStore*>(this)->row(r); }

private:
    static constexpr int kBlockRows = 512;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::unique_ptr<QVariant[]>> m_blocks;
};

} // namespace velka::db
