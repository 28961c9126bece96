/*
 * Turns the parameters of one execution into SQLite values and binds them to the markers of one or
 * more statements. resolve() must run first: it converts each distinct name once and reads the
 * clock at most once, and bind() then only reads what is held. A further resolve() for another
 * statement adds just the missing names, so both statements see the same values.
 */
#include "platform/db/BoundValues.h"

#include "platform/db/Engine.h"
#include "platform/db/Fields.h"
#include "platform/db/VariantKind.h"

#include <sqlite3.h>

namespace velka::db {

BoundValues::Value BoundValues::convert(const QVariant& v)
{
    Value b;
    switch (variantKind(v)) {
    case VariantKind::Null:
        break;
    case VariantKind::Real:
        b.kind = Value::Real;
        b.real = v.toDouble();
        break;
    case VariantKind::Integer:
        b.kind = Value::Integer;
        b.integer = v.toLongLong();
        break;
    case VariantKind::Blob:
        b.kind = Value::Blob;
        b.bytes = v.toByteArray();
        break;
    case VariantKind::Date:
    case VariantKind::DateTime:
    case VariantKind::Text:
        b.bytes = v.toString().toUtf8();
        b.kind = b.bytes.isEmpty() ? Value::Null : Value::Text; // Oracle: '' is NULL
        break;
    }
    return b;
}

// The result points into m_params, so it holds only until resolve() adds the next name.
const BoundValues::Value* BoundValues::find(const QString& name) const
{
    for (const auto& [known, value] : m_params) {
        if (*known == name)
            return &value;
    }
    return nullptr;
}

void BoundValues::resolve(const std::vector<BindSlot>& binds, const Lookup& params)
{
    for (const BindSlot& slot : binds) {
        switch (slot.kind) {
        case BindSlot::Kind::Sysdate:
            // Empty means the clock has not been read yet; later slots and later resolve() calls
            // reuse the first reading.
            if (m_sysdate.isEmpty())
                m_sysdate = dateTimeToDbText(Engine::instance().now()).toUtf8();
            break;
        case BindSlot::Kind::User:
            break;
        case BindSlot::Kind::Param:
            // For the markers :A, :B, :A the lookup runs twice; the third slot finds the value of
            // the first.
            if (!find(slot.name))
                m_params.emplace_back(&slot.name, convert(params(slot.name)));
            break;
        }
    }
}

int BoundValues::bindOne(sqlite3_stmt* stmt, int index, const Value& b)
{
    switch (b.kind) {
    case Value::Null:
        return sqlite3_bind_null(stmt, index);
    case Value::Real:
        return sqlite3_bind_double(stmt, index, b.real);
    case Value::Integer:
        return sqlite3_bind_int64(stmt, index, b.integer);
    case Value::Blob:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the statement does not depend on how
        // long this object lives.
        return sqlite3_bind_blob(stmt, index, b.bytes.constData(), static_cast<int>(b.bytes.size()), SQLITE_TRANSIENT);
    case Value::Text:
        return sqlite3_bind_text(stmt, index, b.bytes.constData(), static_cast<int>(b.bytes.size()), SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

int BoundValues::bind(sqlite3_stmt* stmt, const std::vector<BindSlot>& binds) const
{
    int index = 1;
    for (const BindSlot& slot : binds) {
        // A parameter that was never resolved leaves this code in place, so the caller gets an
        // error and not a marker that silently reads as NULL.
        int rc = SQLITE_MISUSE;
        switch (slot.kind) {
        case BindSlot::Kind::Sysdate:
            rc = sqlite3_bind_text(stmt, index, m_sysdate.constData(), static_cast<int>(m_sysdate.size()),
                                   SQLITE_TRANSIENT);
            break;
        case BindSlot::Kind::User:
            rc = m_user.isEmpty() ? sqlite3_bind_null(stmt, index)
                                  : sqlite3_bind_text(stmt, index, m_user.constData(), static_cast<int>(m_user.size()),
                                                      SQLITE_TRANSIENT);
            break;
        case BindSlot::Kind::Param:
            if (const Value* value = find(slot.name))
                rc = bindOne(stmt, index, *value);
            break;
        }
        if (rc != SQLITE_OK)
            return rc;
        ++index;
    }
    return SQLITE_OK;
}

} // namespace velka::db
