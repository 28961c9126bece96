#pragma once
// Enter as Tab, the keyboard convention of the system's windows (run from a
// window's key preview):
// - in a data grid (a QTableView, or an editor open inside one) Enter selects
//   the next column, wrapping to the first, and the grid still receives it;
// - in a memo (QPlainTextEdit, QTextEdit) Enter is left alone and breaks the line;
// - anywhere else, also with no control focused, the Enter is cancelled and the
//   focus moves to the next control in tab order, exactly as Tab would.
// Every other character passes untouched.
#include <QChar>
#include <QWidget>

namespace velka::forms {

void enterAsTab(QWidget* window, QChar& key);

} // namespace velka::forms
