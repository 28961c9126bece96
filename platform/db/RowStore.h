#pragma once
// Not part of the engine's interface: hidden in the engine library (TQuery.h
// includes it only because a query holds its rows by value).
//
// The fetched rows of an open query, kept compact: a cell is 16 bytes (a
// number, or the place of its text in a shared buffer), rows live in blocks that
// never move, and texts become QStrings only when someone reads them. Reading a
// large result thus costs few allocations, and moving back over it costs none.
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velka::db {

struct Cell {
    enum Kind : std::uint8_t { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    std::uint32_t size = 0; // bytes of a text (UTF-8) or blob
    union {
        qint64 integer;
        double real;
        const char* bytes;
    };
    Cell() : integer(0) {}
};

class RowStore {
public:
    // Drops every row and sets the column count. The first block of rows and the
    // first text chunk are kept for the next result (a closed query holds them).
    void reset(int columns);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    // A fresh row of nulls at the end.
    Cell* appendRow();
    // Takes back the row appendRow gave last (a fetch that found no row).
    void dropLastRow();

    Cell* row(int r)
    {
        const auto cols = static_cast<size_t>(m_columns);
        if (r < kFirstBlockRows)
            return static_cast<Cell*>(m_blocks.front().get()) + static_cast<size_t>(r) * cols;
        const auto rest = static_cast<size_t>(r - kFirstBlockRows);
        return static_cast<Cell*>(m_blocks[1 + rest / kBlockRows].get()) + (rest % kBlockRows) * cols;
    }
    const Cell* row(int r) const { return const_cast<RowStore*>(this)->row(r); }

    // Writing a cell; texts and blobs are copied into the store.
    void setText(Cell& cell, const char* utf8, std::uint32_t size);
    void setBlob(Cell& cell, const char* data, std::uint32_t size);
    void set(Cell& cell, const QVariant& value);

    // Null QVariant, qint64, double, QString or QByteArray.
    static QVariant value(const Cell& cell);
    QVariant value(int r, int column) const { return value(row(r)[column]); }

private:
    // Small results live on the heap. Large ones take memory from the system in
    // big pieces whose pages are mapped at once: filling them would otherwise
    // pay one page fault per 4 KiB.
    struct Release {
        Release() : mappedSize(0) {}
        explicit Release(size_t mapped) : mappedSize(mapped) {}
        void operator()(void* p) const;
        size_t mappedSize; // 0: heap memory
    };
    using Chunk = std::unique_ptr<void, Release>;
    static Chunk allocate(size_t bytes, bool large);

    const char* store(const char* data, std::uint32_t size);

    static constexpr int kFirstBlockRows = 256; // heap
    static constexpr int kBlockRows = 4096;     // mapped
    static constexpr size_t kFirstArenaChunk = 16 * 1024; // heap
    static constexpr size_t kArenaChunk = 512 * 1024;     // mapped
    int m_columns = 0;
    int m_rows = 0;
    std::vector<Chunk> m_blocks;
    size_t m_blockBytes = 0;  // bytes of the first block
    Chunk m_firstArena;       // the first text chunk
    std::vector<Chunk> m_arena; // the other text chunks and the large values
    char* m_current = nullptr;  // the text chunk being filled
    size_t m_arenaUsed = 0;     // bytes used in it
    size_t m_arenaSize = 0;     // its bytes
    // Kept by reset() for the next result.
    Chunk m_spareBlock;
    size_t m_spareBlockBytes = 0;
    Chunk m_spareArena;
};

} // namespace velka::db
