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

namespace velka::report {

// A one-line text fitted into a width.
struct FittedText {
    QString text;
    double sizePt = 0;
};

// Fits a one-line text into `widthMm`: the text at `sizePt` when it fits (or the
// width is not positive); else the largest size, in steps of a quarter point,
// at which it fits the width less a space at `sizePt` (never less than half the
// width), not below `floorPt`; at the floor a text still too wide is cut and ends
// with an ellipsis ("…", or "..." when the face lacks it), as much of it as fits.
FittedText fitText(const QString& text, const FontFace& face, double sizePt, double widthMm, double floorPt);

} // namespace velka::report
