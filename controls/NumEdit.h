#pragma once
// TNumEdit: a single-line edit box for numbers. It filters typed keys, keeps a
// fixed number of decimals, toggles the sign with the minus key, shows its value
// right-aligned with thousands separators while it does not have the focus, and
// can refuse to lose the focus while its value lies outside [MinValue, MaxValue].
//
// The value lives in the text: reading Value parses the text every time, writing
// Value formats it. Handlers connected to entered/exited/keyDown/outOfRange may
// raise errors: connect them with velka::connectGuarded.
#include <QLineEdit>

#include <optional>

namespace velka::controls {

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ horizontalAlignment WRITE setHorizontalAlignment)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ value WRITE setValue STORED false)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    TAlignment horizontalAlignment() const { return FAlignment; }
    void setHorizontalAlignment(TAlignment alignment);

    int decimals() const { return FDecimals; }
    // Reformats the text with the new number of decimals; clamped to 0..255.
    void setDecimals(int decimals);

    double maxValue() const { return FMaxValue; }
    void setMaxValue(double v) { FMaxValue = v; }
    double minValue() const { return FMinValue; }
    void setMinValue(double v) { FMinValue = v; }

    bool showSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);

    // Parsed from the text on every read (empty text is 0).
    double value() const;
    // Writes the value in fixed notation with `decimals` decimals.
    void setValue(double v);

    // The text painted while the box does not have the focus.
    QString formattedText() const;
    // Where that text is painted (its left edge and top), for the current size and font.
    QPoint formattedTextOrigin() const;

    // Whether the range check passes for the current value (both bounds 0: no check).
    bool valueInRange() const;

signals:
    // Focus entered the box (after the text was reformatted, before select-all).
    void entered();
    // Focus left the box with the value in range.
    void exited();
    // The range check failed on leaving; while nothing is connected the box beeps instead.
    void outOfRange(velka::controls::TNumEdit* sender);
    // Every key pressed in the box, before the box handles it.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    // The refusal sound; tests replace it to count refusals.
    virtual void beep();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The four key stages; each returns the character still pending, or none.
    std::optional<QChar> filterKey(QChar key);
    std::optional<QChar> minusKey(QChar key);
    std::optional<QChar> separatorKey(QChar key);
    std::optional<QChar> decimalLimit(QChar key);

    // Caret position and selection length as the key stages read them.
    int selStart() const;
    int selLength() const;
    bool wholeTextSelected() const;
    void setTextKeepCaret(const QString& text, int caret);
    // Inserting `key` would leave text wider than the box (the box does not scroll).
    bool exceedsWidth(QChar key) const;
    void applyAlignment();
    QRect contentsArea() const;
    void selectAllIfFocused();

    TAlignment FAlignment = taRightJustify;
    quint8 FDecimals = 2;
    double FMaxValue = 0;
    double FMinValue = 0;
    bool FShowSeparator = true;

    bool m_hadFocusIn = false;     // a focus-out is only a real exit after a focus-in
    bool m_refocusing = false;     // the range check is putting the focus back
    bool m_clickGaveFocus = false; // the pending mouse press is the one that focused the box
};

} // namespace velka::controls
