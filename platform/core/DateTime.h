#pragma once
// Date-time values as the host and the library exchange them: a count of days
// since 30/12/1899, the fraction being the time of day (0.125 is 3 hours).
#include "platform/core/CoreExport.h"

#include <QDateTime>

namespace velka {

using TDateTime = double;

VELKA_CORE_EXPORT TDateTime toDateTimeValue(const QDateTime& dt);
VELKA_CORE_EXPORT TDateTime toDateTimeValue(const QDate& d);
VELKA_CORE_EXPORT QDateTime fromDateTimeValue(TDateTime value);
// The calendar day of a value (its whole days), without building a QDateTime.
VELKA_CORE_EXPORT QDate dateFromDateTimeValue(TDateTime value);

} // namespace velka
