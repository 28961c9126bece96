#pragma once
// TDateEdit: a date field with masked typing (dd/mm/yyyy) and a calendar pop-up.
//
// Typing: a digit typed when no entry is under way (the field has just taken the
// focus, or the whole text is selected, e.g. after Ctrl+A) starts a new entry
// from the first position with the rest blank ("0_/__/____"); further digits fill
// the positions in turn and step over the separators. A separator ('/', '.', '-')
// typed after one digit of the day or month completes that part with a leading
// zero ("1/2/2026" gives 01/02/2026); typed at the start of a part it is skipped,
// so "01/12/2026" and "01122026" give the same date. Backspace and Delete blank
// a position; a click, Home, End or an arrow key while the field has the focus
// places the cursor, and digits then overwrite from there. A pasted text is read
// as a whole date in any of the typed forms (also "yyyy-mm-dd").
//
// The value changes as soon as the text is a whole valid date. Leaving the field
// (Tab, Enter as Tab, a click elsewhere) with a text that is not one — a blank
// position, 31/02, a year of one or three digits — is refused: the field shows its
// message ("Data inválida: ..."), shows the last valid date again with the text
// selected and keeps the focus. A year of two digits is read as 20yy (00-49) or
// 19yy (50-99). Another window or a pop-up taking the focus is no leaving.
//
// Tab and Shift+Tab leave the field (one tab stop per field, not one per part).
// The calendar pop-up speaks the application's language (QLocale's default, set
// by the language dispatcher): the field takes it again on every language change.
#include <QDateEdit>

#include <optional>

namespace velka::controls {

class TDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    ~TDateEdit() override;

    // A whole date written as the field accepts it (see above); nullopt otherwise.
    // "01/12/2026", "1/12/2026", "01122026", "01.12.26", "2026-12-01".
    static std::optional<QDate> parseDate(const QString& text);

    // The message the field shows for a refused text.
    static QString invalidDateMessage(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    // The mask text of the field: "dd/mm/yyyy" with '_' for blank positions.
    QString maskText() const;
    void setMaskText(const QString& text, int cursor);
    void typeDigit(QChar digit);
    void typeSeparator();
    void blank(bool backwards);
    void paste();
    // Leaving: true when the text is a whole date (then it is the value).
    bool acceptEntry();
    void refuseEntry();
    void showDate();
    void followLocale();

    bool m_entry = false;       // an entry is under way: digits overwrite at the cursor
    bool m_focusByClick = false; // the focus came with the mouse press being delivered
    bool m_refusing = false;
};

} // namespace velka::controls
