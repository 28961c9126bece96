#include "controls/NumEdit.h"

#include "controls/NumText.h"
#include "controls/TypedChar.h"
#include "platform/core/FormatSettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace velka::controls {

namespace {

// Gap between the edit area's edge and the text, as QLineEdit keeps it.
constexpr int kEditorMargin = 2;

constexpr char16_t kBackspace = 8;
constexpr char16_t kCopy = 3;
constexpr char16_t kPaste = 22;
constexpr char16_t kCut = 24;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QChar separator()
{
    return formatSettings().decimalSeparator;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent)
    : QLineEdit(parent)
{
    applyAlignment();
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::setHorizontalAlignment(TAlignment alignment)
{
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    applyAlignment();
    selectAllIfFocused();
}

void TNumEdit::setDecimals(int decimals)
{
    FDecimals = static_cast<quint8>(std::clamp(decimals, 0, 255));
    setText(formatFixed(value(), FDecimals));
    selectAllIfFocused();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == FShowSeparator)
        return;
    FShowSeparator = show;
    update();
}

double TNumEdit::value() const
{
    // A box whose text is still its own name (as a designer leaves it) reads 0.
    if (!objectName().isEmpty() && text() == objectName())
        return 0.0;
    return numTextToValue(text());
}

void TNumEdit::setValue(double v)
{
    setText(formatFixed(v, FDecimals));
    selectAllIfFocused();
    update();
}

QString TNumEdit::formattedText() const
{
    return FShowSeparator ? formatWithThousands(value(), FDecimals) : formatFixed(value(), FDecimals);
}

bool TNumEdit::valueInRange() const
{
    if (FMaxValue == 0 && FMinValue == 0)
        return true;
    const double v = value();
    return !(v > FMaxValue || v < FMinValue);
}

void TNumEdit::beep()
{
    QApplication::beep();
}

void TNumEdit::applyAlignment()
{
    Qt::Alignment horizontal = Qt::AlignRight;
    if (FAlignment == taLeftJustify)
        horizontal = Qt::AlignLeft;
    else if (FAlignment == taCenter)
        horizontal = Qt::AlignHCenter;
    setAlignment(horizontal | Qt::AlignVCenter);
}

void TNumEdit::selectAllIfFocused()
{
    if (hasFocus())
        selectAll();
}

int TNumEdit::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TNumEdit::selLength() const
{
    return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
}

bool TNumEdit::wholeTextSelected() const
{
    return selLength() == text().size();
}

void TNumEdit::setTextKeepCaret(const QString& newText, int caret)
{
    setText(newText);
    setCursorPosition(std::clamp(caret, 0, static_cast<int>(newText.size())));
}

QRect TNumEdit::contentsArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
}

bool TNumEdit::exceedsWidth(QChar key) const
{
    const QString current = text();
    const int start = selStart();
    const QString result = current.left(start) + key + current.mid(start + selLength());
    return fontMetrics().horizontalAdvance(result) > contentsArea().width() - 2 * kEditorMargin;
}

// ---- typed characters -------------------------------------------------------

std::optional<QChar> TNumEdit::filterKey(QChar key)
{
    const QChar sep = separator();
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = sep;
    const char16_t code = key.unicode();
    bool allowed = isDigit(key) || (key == sep && (sep == QLatin1Char(',') || sep == QLatin1Char('.')))
        || key == QLatin1Char('-') || code == kBackspace || code == kCopy || code == kPaste || code == kCut;
    // Nothing may be typed in front of the minus sign.
    if (allowed && key != QLatin1Char('-') && selStart() == 0 && selLength() == 0 && value() < 0)
        allowed = false;
    if (allowed && key == sep && FDecimals == 0)
        allowed = false;
    if (!allowed) {
        beep();
        return std::nullopt;
    }
    return key;
}

std::optional<QChar> TNumEdit::minusKey(QChar key)
{
    if (key != QLatin1Char('-') || wholeTextSelected())
        return key;
    // Toggle the sign, keeping the caret beside the same digit.
    const int caret = selStart();
    QString t = text();
    const qsizetype before = t.size();
    const double v = value();
    if (v > 0)
        t.prepend(QLatin1Char('-'));
    else if (v < 0)
        t.remove(0, 1);
    setTextKeepCaret(t, caret + static_cast<int>(t.size() - before));
    return std::nullopt;
}

std::optional<QChar> TNumEdit::separatorKey(QChar key)
{
    const QChar sep = separator();
    if (key != sep)
        return key;
    const QString t = text();
    const bool whole = wholeTextSelected();
    if (t.contains(sep) && !whole) {
        setCursorPosition(static_cast<int>(t.indexOf(sep)) + 1);
        return std::nullopt;
    }
    const int caret = selStart();
    if (!whole && caret + FDecimals < t.size())
        setTextKeepCaret(t.left(caret + FDecimals), caret); // at most Decimals digits follow the separator
    return key;
}

std::optional<QChar> TNumEdit::decimalLimit(QChar key)
{
    // Backspace and the clipboard keys insert no digit, so the limit leaves them
    // alone (otherwise Backspace would drop two decimals and copy would drop one).
    if (key.unicode() < 32)
        return key;
    const QString t = text();
    const int p = static_cast<int>(t.indexOf(separator())) + 1; // 1-based, 0 when absent
    const int caret = selStart();
    if (p > 0 && caret >= p && t.size() - p >= FDecimals && selLength() == 0) {
        if (caret != t.size()) {
            setTextKeepCaret(t.left(t.size() - 1), caret); // the key takes the last decimal's place
        } else {
            beep();
            return std::nullopt;
        }
    }
    return key;
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event->key(), event->modifiers());
    const std::optional<QChar> typed = typedCharacter(*event);
    if (!typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    std::optional<QChar> key = filterKey(*typed);
    if (key)
        key = minusKey(*key);
    if (key)
        key = separatorKey(*key);
    if (key)
        key = decimalLimit(*key);
    if (key && key->unicode() >= 32 && exceedsWidth(*key)) {
        // The box does not scroll: it takes no more characters than fit its width.
        beep();
        key.reset();
    }
    if (!key) {
        event->accept();
        return;
    }
    if (*key == *typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The filter turned "," or "." into the decimal separator.
    QKeyEvent replaced = keyEventFor(*key);
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

// ---- focus and mouse --------------------------------------------------------

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    if (m_refocusing) {
        // Back after a failed range check: the text stays as typed, all selected.
        QLineEdit::focusInEvent(event);
        selectAll();
        return;
    }
    // The window coming back to the front (or a popup closing) is no new entry.
    if (m_hadFocusIn && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_hadFocusIn = true;
    m_clickGaveFocus = reason == Qt::MouseFocusReason;
    setText(formatFixed(value(), FDecimals));
    QLineEdit::focusInEvent(event);
    emit entered();
    selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    // Another window or a popup taking the focus is no exit; neither is a focus-out
    // that was never preceded by an entry (Qt sends one when focus is taken back
    // during a focus change).
    if (!m_hadFocusIn || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!valueInRange() && isVisible() && isEnabled()) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
            emit outOfRange(this);
        else
            beep();
        selectAll();
        m_refocusing = true;
        setFocus(Qt::OtherFocusReason);
        m_refocusing = false;
        return;
    }
    m_hadFocusIn = false;
    m_clickGaveFocus = false;
    update();
    QLineEdit::focusOutEvent(event);
    emit exited();
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    // Qt focuses the box before delivering the press; the focus-in remembered
    // whether this press is the one that brought the focus.
    const bool selectAfter = m_clickGaveFocus || !hasFocus();
    m_clickGaveFocus = false;
    QLineEdit::mousePressEvent(event);
    if (selectAfter && event->button() == Qt::LeftButton)
        selectAll();
}

// ---- painting ---------------------------------------------------------------

QPoint TNumEdit::formattedTextOrigin() const
{
    const QRect r = contentsArea();
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(formattedText());
    // Border allowance: 1 with a frame, 0 without.
    const int allowance = hasFrame() ? 1 : 0;
    const int leftMargin = kEditorMargin + allowance;
    const int right = r.x() + r.width();
    int x = r.x() + leftMargin;
    if (FAlignment == taRightJustify)
        x = right - textWidth - leftMargin - 1;
    else if (FAlignment == taCenter)
        x = (r.x() + right - textWidth) / 2;
    // Vertically where the editor itself puts its line, so the text does not
    // jump when the focus arrives.
    const int y = r.y() + std::max(allowance, (r.height() - fm.height() + 1) / 2);
    return {x, y};
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect r = contentsArea();
    painter.setClipRect(r);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QPoint origin = formattedTextOrigin();
    painter.drawText(origin.x(), origin.y() + QFontMetrics(font()).ascent(), formattedText());
}

} // namespace velka::controls
