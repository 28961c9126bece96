#pragma once
// Not part of the engine's interface.
//
// The kind of database value a QVariant of the program holds: one rule for the
// parameters a program sets (TParam) and the values the engine binds
// (BoundValues). Booleans and unsigned numbers are integers; an invalid variant
// is null.
#include <QVariant>

namespace velka::db {

enum class VariantKind { Null, Real, Integer, Date, DateTime, Blob, Text };

inline VariantKind variantKind(const QVariant& v)
{
    if (v.isNull())
        return VariantKind::Null;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return VariantKind::Real;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return VariantKind::Integer;
    case QMetaType::QDate:
        return VariantKind::Date;
    case QMetaType::QDateTime:
        return VariantKind::DateTime;
    case QMetaType::QByteArray:
        return VariantKind::Blob;
    default:
        return VariantKind::Text;
    }
}

} // namespace velka::db
