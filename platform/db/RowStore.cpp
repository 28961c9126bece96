#include "platform/db/RowStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace velka::db {

void RowStore::Release::operator()(void* p) const
{
    if (mappedSize)
        munmap(p, mappedSize);
    else
        std::free(p);
}

// Zero-filled memory: every cell starts as a null.
RowStore::Chunk RowStore::allocate(size_t bytes, bool large)
{
    if (!large) {
        void* p = std::calloc(1, bytes);
        if (!p)
            throw std::bad_alloc();
        return Chunk(p, Release{0});
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return Chunk(p, Release{bytes});
}

void RowStore::reset(int columns)
{
    m_blocks.clear();
    m_arena.clear();
    m_arenaUsed = m_arenaSize = 0;
    m_columns = columns;
    m_rows = 0;
}

Cell* RowStore::appendRow()
{
    const bool first = m_rows < kFirstBlockRows;
    const size_t block = first ? 0 : 1 + static_cast<size_t>(m_rows - kFirstBlockRows) / kBlockRows;
    if (block == m_blocks.size()) {
        const auto rows = static_cast<size_t>(first ? kFirstBlockRows : kBlockRows);
        m_blocks.push_back(allocate(sizeof(Cell) * rows * static_cast<size_t>(std::max(m_columns, 1)), !first));
    }
    return row(m_rows++);
}

void RowStore::dropLastRow()
{
    Cell* r = row(--m_rows);
    for (int c = 0; c < m_columns; ++c)
        r[c] = Cell();
}

const char* RowStore::store(const char* data, std::uint32_t size)
{
    if (size == 0)
        return nullptr;
    if (size > kFirstArenaChunk / 4) {
        // A large value gets a chunk of its own, kept before the current one.
        Chunk own = allocate(size, false);
        std::memcpy(own.get(), data, size);
        const char* p = static_cast<const char*>(own.get());
        m_arena.insert(m_arena.empty() ? m_arena.end() : m_arena.end() - 1, std::move(own));
        return p;
    }
    if (m_arenaUsed + size > m_arenaSize) {
        const bool first = m_arena.empty();
        m_arenaSize = first ? kFirstArenaChunk : kArenaChunk;
        m_arena.push_back(allocate(m_arenaSize, !first));
        m_arenaUsed = 0;
    }
    char* p = static_cast<char*>(m_arena.back().get()) + m_arenaUsed;
    std::memcpy(p, data, size);
    m_arenaUsed += size;
    return p;
}

void RowStore::setText(Cell& cell, const char* utf8, std::uint32_t size)
{
    cell.kind = Cell::Text;
    cell.size = size;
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
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        setText(cell, utf8.constData(), static_cast<std::uint32_t>(utf8.size()));
        return;
    }
    }
}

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
