#pragma once
// The character a key press types, the way a character-key handler receives it:
// printable text, Backspace (8), Enter (13), Esc (27) and the Ctrl+letter control
// codes (Ctrl+C is 3, Ctrl+V 22, Ctrl+X 24). Navigation and editing keys
// (arrows, Delete, Home, F-keys...) and Alt combinations type nothing.
#include <QChar>
#include <QKeyEvent>

#include <optional>

namespace velka::controls {

std::optional<QChar> typedCharacter(const QKeyEvent& event);

// A key press that types `key` (for handing a replaced character on).
QKeyEvent keyEventFor(QChar key);

} // namespace velka::controls
