#pragma once
// Breaking a text into lines that fit a width, at word boundaries.
#include <QString>
#include <QStringList>

namespace velka::report {

class FontFace;

// Lines of `text` no wider than `widthMm` at `sizePt`. Line breaks in the text
// are kept (an empty line stays an empty line); a word wider than the whole
// width is broken between characters.
QStringList wrapText(const QString& text, const FontFace& face, double sizePt, double widthMm);

} // namespace velka::report
