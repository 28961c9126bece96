#pragma once
// Number <-> text rules of the numeric edit box. The value lives in the text, so
// every read parses it and every write formats it; both follow the library's
// format settings (decimal comma, thousands dot) whatever the system locale is.
#include <QString>

namespace velka::controls {

// The value of an edit text: digits and the first decimal separator count, every
// other character (thousands separators, blanks, letters, minus signs) is
// skipped; a leading "-" negates. Empty text reads as 0.
double numTextToValue(const QString& text);

// `value` in fixed notation with `decimals` digits after the separator and no
// thousands separators, as the box shows it while it is being edited.
QString formatFixed(double value, int decimals);

// `value` with `decimals` decimals and thousands separators, as the box shows
// it while it does not have the focus.
QString formatWithThousands(double value, int decimals);

} // namespace velka::controls
