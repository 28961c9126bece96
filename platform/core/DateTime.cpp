/*
 * Converts between Qt dates and day counts by measuring whole days from one epoch and the time of
 * day in milliseconds.
 */
#include "platform/core/DateTime.h"

#include <cmath>

namespace velka {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

TDateTime toDateTimeValue(const QDate& d)
{
    return static_cast<double>(kEpoch.daysTo(d));
}

TDateTime toDateTimeValue(const QDateTime& dt)
{
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double ms = static_cast<double>(dt.time().msecsSinceStartOfDay());
    return days + ms / kMsPerDay;
}

QDateTime fromDateTimeValue(TDateTime value)
{
    // Floor, not truncation, keeps the time part positive: -1.25 is day -2 plus 0.75, that is
    // 28/12/1899 18:00.
    double dayPart = std::floor(value);
    auto ms = static_cast<qint64>(std::llround((value - dayPart) * kMsPerDay));
    // 86400000 ms is outside QTime's range, so it becomes 00:00 of the next day.
    if (ms >= static_cast<qint64>(kMsPerDay)) { // rounding reached midnight
        dayPart += 1;
        ms = 0;
    }
    const QDate date = kEpoch.addDays(static_cast<qint64>(dayPart));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDate dateFromDateTimeValue(TDateTime value)
{
    return kEpoch.addDays(static_cast<qint64>(std::floor(value)));
}

} // namespace velka
