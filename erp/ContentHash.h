#pragma once
// A digest of the data of a database folder's schema files: every row of every
// table, in key order, with its values' types. The access and settings files
// (random salts and passwords) are left out.
#include <QByteArray>
#include <QString>

namespace velka::erp {

QByteArray contentHash(const QString& dir); // hex SHA-256

} // namespace velka::erp
