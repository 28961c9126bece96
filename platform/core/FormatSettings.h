#pragma once
// The library's own format settings (pt-BR), independent of the system locale
// and of the host's settings: decimal comma, thousands dot, "dd/mm/yyyy" dates.
#include "platform/core/CoreExport.h"

#include <QChar>
#include <QDate>
#include <QString>

namespace velka {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt spelling of "dd/mm/yyyy"
};

// The library-wide settings, set once at load. One object in a process: the
// program, the engine library and the plug-in all read and write this one.
VELKA_CORE_EXPORT FormatSettings& formatSettings();

// A date as text in the library's short date format.
VELKA_CORE_EXPORT QString dateToStr(const QDate& d);

// A number as text the way the library writes it: digits, decimal separator for a fraction.
VELKA_CORE_EXPORT QString floatToStr(double value);

// Text to number with the library's decimal separator; ok=false when not a number.
VELKA_CORE_EXPORT double strToFloat(const QString& text, bool* ok);

} // namespace velka
