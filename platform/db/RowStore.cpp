/*
 * Holds a result's rows as fixed-width cells in blocks, with text and blob bytes in separate
 * chunks that the cells point into. Neither blocks nor chunks move or grow once allocated, so cell
 * and byte pointers hold until reset(). The order is reset() with the column count, then
 * appendRow(), then the setters on that row's cells. The first block and chunk are small heap
 * memory and later ones are mapped, which suits both tiny and very large results.
 */
#include "platform/db/RowStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace velka::db {

void RowStore::Release::operator()(void* p) const
{
    // Zero marks heap memory; otherwise it is the length munmap needs.
    if (mappedSize)
        munmap(p, mappedSize);
    else
        std::free(p);
}

// Heap memory as it comes (appendRow clears each row it hands out), or, when
// large, pages mapped at once (and zero).
RowStore::Chunk RowStore::allocate(size_t bytes, bool large)
{
    if (!large) {
        void* p = std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        return Chunk(p, Release{0});
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    // mmap reports failure with MAP_FAILED, not null.
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return Chunk(p, Release{bytes});
}

void RowStore::reset(int columns)
{
    // The first block and the first text chunk wait for the next result: a query
    // reopened for every row of a report then allocates nothing for its few rows.
    if (!m_blocks.empty() && m_blockBytes > m_spareBlockBytes) {
        m_spareBlock = std::move(m_blocks.front());
        m_spareBlockBytes = m_blockBytes;
    }
    // A result that stored no short text has no first chunk, and the earlier spare then stays.
    if (m_firstArena)
        m_spareArena = std::move(m_firstArena);
    m_blocks.clear();
    m_arena.clear();
    m_current = nullptr;
    m_arenaUsed = m_arenaSize = 0;
    m_columns = columns;
    m_rows = 0;
}

Cell* RowStore::appendRow()
{
    const bool first = m_rows < kFirstBlockRows;
    // Were the first block 16 rows and the others 1000, row 15 would be in block 0, row 16 in
    // block 1 and row 1016 in block 2. Rows come one at a time, so at most one block is missing.
    const size_t block = first ? 0 : 1 + static_cast<size_t>(m_rows - kFirstBlockRows) / kBlockRows;
    if (block == m_blocks.size()) {
        const auto rows = static_cast<size_t>(first ? kFirstBlockRows : kBlockRows);
        // Counting at least one column keeps the size above zero, as malloc(0) may return null and
        // pass for a failure.
        const size_t bytes = sizeof(Cell) * rows * static_cast<size_t>(std::max(m_columns, 1));
        if (first && m_spareBlock && m_spareBlockBytes >= bytes) {
            m_blocks.push_back(std::move(m_spareBlock));
            // The spare may be larger than needed; its real size is recorded so that reset()
            // compares true capacities.
            m_blockBytes = m_spareBlockBytes;
            m_spareBlockBytes = 0;
        } else {
            m_blocks.push_back(allocate(bytes, !first));
            if (first)
                m_blockBytes = bytes;
        }
    }
    Cell* r = row(m_rows++);
    // The memory may hold an earlier result or a dropped row, so every cell starts as null.
    std::fill_n(r, m_columns, Cell());
    return r;
}

void RowStore::dropLastRow()
{
    // Needs at least one row. The block stays for the next appendRow(), and the row's bytes stay
    // in their chunk until reset().
    --m_rows;
}

const char* RowStore::store(const char* data, std::uint32_t size)
{
    // An empty text or blob has no bytes; its kind, not its pointer, tells it from null.
    if (size == 0)
        return nullptr;
    // The current chunk stays in use for later short values. As these are at most a quarter of the
    // first chunk, less than that is lost when a chunk is left for a new one.
    if (size > kFirstArenaChunk / 4) {
        // A large value gets a chunk of its own.
        Chunk own = allocate(size, false);
        std::memcpy(own.get(), data, size);
        const char* p = static_cast<const char*>(own.get());
        m_arena.push_back(std::move(own));
        return p;
    }
    if (m_arenaUsed + size > m_arenaSize) {
        if (!m_current) {
            m_firstArena = m_spareArena ? std::move(m_spareArena) : allocate(kFirstArenaChunk, false);
            m_current = static_cast<char*>(m_firstArena.get());
            m_arenaSize = kFirstArenaChunk;
        } else {
            m_arena.push_back(allocate(kArenaChunk, true));
            m_current = static_cast<char*>(m_arena.back().get());
            m_arenaSize = kArenaChunk;
        }
        m_arenaUsed = 0;
    }
    char* p = m_current + m_arenaUsed;
    std::memcpy(p, data, size);
    m_arenaUsed += size;
    return p;
}

void RowStore::setText(Cell& cell, const char* utf8, std::uint32_t size)
{
    cell.kind = Cell::Text;
    cell.size = size;
    // The bytes are copied without a closing zero, so they can only be read together with size.
    cell.bytes = store(utf8, size);
}

void RowStore::setBlob(Cell& cell, const char* data, std::uint32_t size)
{
    cell.kind = Cell::Blob;
    cell.size = size;
    cell.bytes = store(data, size);
}

void RowStore::set(Cell& cell, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        cell = Cell();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    // A bool is stored as 0 or 1 and reads back as an integer.
    case QMetaType::Bool:
        cell.kind = Cell::Integer;
        cell.size = 0;
        cell.integer = value.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        cell.kind = Cell::Real;
        cell.size = 0;
        cell.real = value.toDouble();
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        setBlob(cell, b.constData(), static_cast<std::uint32_t>(b.size()));
        return;
    }
    // Types not listed above, dates included, are stored as the text QVariant gives for them.
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        setText(cell, utf8.constData(), static_cast<std::uint32_t>(utf8.size()));
        return;
    }
    }
}

// Text and blobs are copied out of the chunks, so the result outlives a reset().
QVariant RowStore::value(const Cell& cell)
{
    switch (cell.kind) {
    case Cell::Integer:
        return QVariant(cell.integer);
    case Cell::Real:
        return QVariant(cell.real);
    case Cell::Text:
        return QVariant(QString::fromUtf8(cell.bytes, cell.size));
    case Cell::Blob:
        return QVariant(QByteArray(cell.bytes, cell.size));
    case Cell::Null:
        break;
    }
    return QVariant();
}

} // namespace velka::db
