#pragma once
// The name under which the library's windows and queries reach the ERP database
// the host hands over (the data module's TDatabase).
#include <QString>

namespace velka {

inline const QString kDataBaseName = QStringLiteral("Data_Base");

} // namespace velka
