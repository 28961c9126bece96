/*
 * Edits a date as a fixed dd/MM/yyyy text whose digits are overwritten in place and whose empty
 * places show as underscores. A digit, separator or deletion takes the text from maskText, changes
 * it and hands it to setMaskText, which moves the value only once the text is a whole date in
 * range. m_entry tells whether the next digit continues that text or starts a blank one. Leaving
 * the field or pressing Enter runs acceptEntry, and refuseEntry restores the last value when that
 * fails. m_refusing keeps the focus loss caused by a warning from starting another check.
 */
#include "controls/DateEdit.h"

#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace velka::controls {

namespace {

const QString kBlankMask = QStringLiteral("__/__/____");
// Must stay equal to the length of kBlankMask, as the editing methods use it as the bound for
// indexes into the text.
constexpr int kMaskLength = 10;

bool isSeparatorPosition(int p)
{
    return p == 2 || p == 5;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSeparatorKey(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// A year of two digits: 00-49 is 20yy, 50-99 is 19yy.
int fullYear(const QString& digits)
{
    const int year = digits.toInt();
    if (digits.size() == 2)
        return year < 50 ? 2000 + year : 1900 + year;
    return year;
}

// Checks the lengths before converting, so a year of one or three digits is refused rather than
// read as an early year. For example "5", "1", "24" gives 5 January 2024, while "31", "2", "2024"
// gives nothing because QDate finds it invalid.
std::optional<QDate> makeDate(const QString& day, const QString& month, const QString& year)
{
    if (day.isEmpty() || day.size() > 2 || month.isEmpty() || month.size() > 2
        || (year.size() != 2 && year.size() != 4))
        return std::nullopt;
    const QDate date(fullYear(year), month.toInt(), day.toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

TDateEdit::TDateEdit(QWidget* parent)
    : QDateEdit(parent)
{
    // The mask, its separator positions and the patterns below all assume this format; changing it
    // alone would break the editing.
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    // A click that places the cursor while the field has the focus means editing in place.
    lineEdit()->installEventFilter(this);
    // Runs after setCalendarPopup, because calendarWidget gives nothing while the pop-up is off.
    followLocale();
}

TDateEdit::~TDateEdit() = default;

// Tries year-first with hyphens, then bare digits, then day-first with separators. The result is
// not checked against the field's minimum and maximum; the callers do that.
std::optional<QDate> TDateEdit::parseDate(const QString& input)
{
    QString text = input.trimmed();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (const auto m = iso.match(text); m.hasMatch())
        return makeDate(m.captured(3), m.captured(2), m.captured(1));
    // Blank positions of the mask are no digits.
    text.remove(QLatin1Char('_'));
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (digitsOnly.match(text).hasMatch()) {
        // Eight digits are ddMMyyyy and six are ddMMyy, so "050124" splits into 05, 01 and 24.
        // Other lengths have no fixed split and are refused.
        if (text.size() != 8 && text.size() != 6)
            return std::nullopt;
        return makeDate(text.mid(0, 2), text.mid(2, 2), text.mid(4));
    }
    // Underscores are already gone here, so a half-filled mask such as "05/01/24__" matches as 05,
    // 01, 24 and becomes 5 January 2024.
    static const QRegularExpression parts(QStringLiteral("^(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d+)$"));
    if (const auto m = parts.match(text); m.hasMatch())
        return makeDate(m.captured(1), m.captured(2), m.captured(3));
    return std::nullopt;
}

QString TDateEdit::invalidDateMessage(const QString& text)
{
    return QCoreApplication::translate("TDateEdit", "Data inválida: %1").arg(text);
}

// ---- keys --------------------------------------------------------------------

bool TDateEdit::event(QEvent* event)
{
    // Tab leaves the field; the base would walk through day, month and year first.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Ctrl+Tab and Alt+Tab combinations are left to the base. Shift reverses the direction
        // whether it arrives as Key_Backtab or as Key_Tab with the modifier.
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            QWidget::focusNextPrevChild(forward);
            return true;
        }
    }
    return QDateEdit::event(event);
}

// Bypasses the base version for other callers too, since that one would move between the date's
// sections.
bool TDateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

void TDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    // Shift and the keypad flag are ignored, so digits from the numeric pad or from a layout that
    // needs Shift count as plain typing.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = event->text();
    if (mods == Qt::NoModifier && text.size() == 1) {
        const QChar c = text.front();
        if (isAsciiDigit(c)) {
            typeDigit(c);
            return;
        }
        if (isSeparatorKey(c)) {
            typeSeparator();
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        blank(true);
        return;
    case Qt::Key_Delete:
        blank(false);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Moving the cursor means the shown date is to be corrected in place, so the next digit
        // must not start a blank mask.
        m_entry = true;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused entry returns before the base sees Enter, so the key does not act on a date
        // that was just rejected.
        if (!acceptEntry()) {
            refuseEntry();
            return;
        }
        m_entry = false;
        break;
    default:
        // Letters and other printable characters have no place in a date.
        if (mods == Qt::NoModifier && text.size() == 1 && text.front().isPrint()) {
            event->accept();
            return;
        }
        break;
    }
    QDateEdit::keyPressEvent(event);
}

// Callers index the result by position, so it must have ten characters with slashes at 2 and 5.
// Text in another shape is replaced by the current value's text.
QString TDateEdit::maskText() const
{
    const QString text = lineEdit()->text();
    static const QRegularExpression mask(QStringLiteral("^[0-9_]{2}/[0-9_]{2}/[0-9_]{4}$"));
    return mask.match(text).hasMatch() ? text : textFromDateTime(dateTime());
}

void TDateEdit::setMaskText(const QString& text, int cursor)
{
    // The base would read a half-typed text at every move of the cursor and put
    // the last value back: the text and cursor change without it noticing, and
    // the value follows here once the text is a whole date.
    {
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
    // An unfinished text stays on screen while the value keeps the last whole date. The same holds
    // for a complete but impossible one such as 31/02/2024, which fails the test below.
    if (text.contains(QLatin1Char('_')))
        return;
    const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (date.isValid() && date >= minimumDate() && date <= maximumDate()) {
        setDate(date);
        // setDate can rewrite the line and move its cursor, so both are put back as the typist
        // left them.
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(cursor);
    }
}

// Overwrites one position and never shifts the others. On a fresh entry, 3 gives "3_/__/____" with
// the cursor at 1; then 1 gives "31/__/____" and the cursor skips the slash to 3.
void TDateEdit::typeDigit(QChar digit)
{
    QString t = maskText();
    int p = lineEdit()->cursorPosition();
    const QString selected = lineEdit()->selectedText();
    // Without an entry under way, or with the whole text selected, the old date is dropped. A
    // partial selection is only blanked, and typing goes on from its start.
    if (!m_entry || selected.size() >= t.size()) {
        t = kBlankMask;
        p = 0;
    } else if (!selected.isEmpty()) {
        const int start = lineEdit()->selectionStart();
        for (int i = start; i < start + selected.size() && i < kMaskLength; ++i)
            if (!isSeparatorPosition(i))
                t[i] = QLatin1Char('_');
        p = start;
    }
    if (isSeparatorPosition(p))
        ++p;
    if (p >= kMaskLength) {
        QApplication::beep();
        return;
    }
    t[p] = digit;
    ++p;
    if (isSeparatorPosition(p))
        ++p;
    m_entry = true;
    setMaskText(t, p);
}

// Completes a one-digit day or month: with "5_/__/____" and the cursor at 1, the text becomes
// "05/__/____" and the cursor goes to 3. Elsewhere it at most steps over a slash.
void TDateEdit::typeSeparator()
{
    // Before an entry starts, a separator would have nothing to complete, so the shown date is
    // left alone.
    if (!m_entry)
        return;
    QString t = maskText();
    int p = lineEdit()->cursorPosition();
    // One digit of the day or month typed: it is the part's last digit.
    if ((p == 1 || p == 4) && isAsciiDigit(t[p - 1]) && t[p] == QLatin1Char('_')) {
        t[p] = t[p - 1];
        t[p - 1] = QLatin1Char('0');
        ++p;
    }
    if (isSeparatorPosition(p))
        ++p;
    setMaskText(t, p);
}

// Deleting puts underscores in place of digits and keeps the slashes, so the text still fits the
// mask. Backspace at position 3 jumps the slash and blanks position 1.
void TDateEdit::blank(bool backwards)
{
    QString t = maskText();
    int p = lineEdit()->cursorPosition();
    const QString selected = lineEdit()->selectedText();
    if (!selected.isEmpty()) {
        const int start = lineEdit()->selectionStart();
        for (int i = start; i < start + selected.size() && i < kMaskLength; ++i)
            if (!isSeparatorPosition(i))
                t[i] = QLatin1Char('_');
        p = start;
    } else if (backwards) {
        if (p == 0)
            return;
        --p;
        if (isSeparatorPosition(p))
            --p;
        t[p] = QLatin1Char('_');
    } else {
        if (isSeparatorPosition(p))
            ++p;
        if (p >= kMaskLength)
            return;
        t[p] = QLatin1Char('_');
    }
    m_entry = true;
    setMaskText(t, p);
}

void TDateEdit::paste()
{
    const QString text = QApplication::clipboard()->text().trimmed();
    const std::optional<QDate> date = parseDate(text);
    if (!date || *date < minimumDate() || *date > maximumDate()) {
        // The warning takes the focus; the flag makes focusOutEvent skip its check meanwhile. The
        // field's text and value stay as they were before the paste.
        m_refusing = true;
        ui::warning(invalidDateMessage(text));
        m_refusing = false;
        setFocus(Qt::OtherFocusReason);
        return;
    }
    setDate(*date);
    showDate();
    lineEdit()->selectAll();
    // The pasted date counts as finished, so the next digit starts a new one.
    m_entry = false;
}

// ---- value -------------------------------------------------------------------

QValidator::State TDateEdit::validate(QString& input, int& pos) const
{
    static const QRegularExpression mask(QStringLiteral("^[0-9_]{2}/[0-9_]{2}/[0-9_]{4}$"));
    if (!mask.match(input).hasMatch()) {
        // A whole date in another of the field's forms put in at once (pasted
        // from the line's own menu, or with the middle button over the whole
        // text): the same date in the field's form.
        const std::optional<QDate> date = parseDate(input.trimmed());
        if (date && *date >= minimumDate() && *date <= maximumDate()) {
            // Both arguments are references: the rewritten text and the cursor at its end go back
            // to the caller.
            input = date->toString(QStringLiteral("dd/MM/yyyy"));
            pos = static_cast<int>(input.size());
            return QValidator::Acceptable;
        }
    }
    if (mask.match(input).hasMatch()) {
        // A whole valid date is the value; anything else stays on screen while typed.
        if (input.contains(QLatin1Char('_')))
            return QValidator::Intermediate;
        const QDate date = QDate::fromString(input, QStringLiteral("dd/MM/yyyy"));
        return date.isValid() && date >= minimumDate() && date <= maximumDate() ? QValidator::Acceptable
                                                                               : QValidator::Intermediate;
    }
    return QDateEdit::validate(input, pos);
}

QDateTime TDateEdit::dateTimeFromText(const QString& text) const
{
    const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    return QDateEdit::dateTimeFromText(text);
}

void TDateEdit::showDate()
{
    lineEdit()->setText(textFromDateTime(dateTime()));
}

// Returns true when the text already shows the value or can become it; on false nothing has
// changed. Blank places are dropped in parsing, so "5_/01/2024" is accepted as 5 January, while an
// untouched blank mask fails.
bool TDateEdit::acceptEntry()
{
    const QString text = lineEdit()->text();
    if (text == textFromDateTime(dateTime()))
        return true;
    const std::optional<QDate> date = parseDate(text);
    if (!date || *date < minimumDate() || *date > maximumDate())
        return false;
    setDate(*date);
    // Rewrites the line in full form, so a short year or a one-digit day does not stay on screen.
    showDate();
    return true;
}

void TDateEdit::refuseEntry()
{
    // Read before showDate overwrites it, so that the message quotes what was typed.
    const QString typed = lineEdit()->text();
    m_refusing = true;
    ui::warning(invalidDateMessage(typed));
    showDate();
    m_entry = false;
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
    // Cleared last, so focus changes during the message and the return to the field are not
    // checked again.
    m_refusing = false;
}

// ---- focus and mouse -----------------------------------------------------------

void TDateEdit::focusInEvent(QFocusEvent* event)
{
    m_entry = false;
    m_focusByClick = event->reason() == Qt::MouseFocusReason;
    QDateEdit::focusInEvent(event);
    // The whole date is selected: typing replaces it.
    if (!m_focusByClick)
        lineEdit()->selectAll();
}

void TDateEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Another window or a pop-up (the calendar) taking the focus is no leaving.
    if (m_refusing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QDateEdit::focusOutEvent(event);
        return;
    }
    // A hidden or disabled field cannot take the focus back, so its bad text is not reported
    // there. After a refusal the base is not told of the focus loss, because the field has taken
    // the focus again.
    if (!acceptEntry() && isVisible() && isEnabled()) {
        refuseEntry();
        return;
    }
    m_entry = false;
    QDateEdit::focusOutEvent(event);
}

void TDateEdit::mousePressEvent(QMouseEvent* event)
{
    // Handles presses on the field outside its text line, such as the pop-up arrow. Clearing the
    // flag lets the next click in the text count as placing the cursor.
    m_focusByClick = false;
    QDateEdit::mousePressEvent(event);
}

bool TDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Only notes the press and passes it on, so the line still places its cursor.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        // The press that brought the focus starts a new entry; later presses place the cursor.
        if (m_focusByClick)
            m_focusByClick = false;
        else if (hasFocus())
            m_entry = true;
    }
    return QDateEdit::eventFilter(watched, event);
}

// ---- language ------------------------------------------------------------------

void TDateEdit::changeEvent(QEvent* event)
{
    QDateEdit::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        followLocale();
}

void TDateEdit::followLocale()
{
    // A default-constructed QLocale is the application's current default, so that must be set
    // before the language change event arrives.
    const QLocale locale;
    setLocale(locale);
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->setLocale(locale);
}

} // namespace velka::controls
