#include "platform/report/TextLayout.h"

#include "platform/report/FontFace.h"

#include <algorithm>
#include <cmath>

namespace velka::report {

namespace {

// Appends the pieces of a word too wide for a line, each as wide as fits.
void breakWord(const QString& word, const FontFace& face, qint64 maxUnits, QStringList& lines, QString& line, qint64& lineUnits)
{
    for (QChar c : word) {
        const qint64 w = face.advance(face.glyph(c.unicode()));
        if (!line.isEmpty() && lineUnits + w > maxUnits) {
            lines << line;
            line.clear();
            lineUnits = 0;
        }
        line += c;
        lineUnits += w;
    }
}

} // namespace

QStringList wrapText(const QString& text, const FontFace& face, double sizePt, double widthMm)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const double unitsPerMm = face.unitsPerEm() / (sizePt * 25.4 / 72.0);
    const auto maxUnits = static_cast<qint64>(widthMm * unitsPerMm + 0.5);
    const qint64 spaceUnits = face.advance(face.glyph(U' '));

    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (paragraph.trimmed().isEmpty()) {
            lines << QString();
            continue;
        }
        QString line;
        qint64 lineUnits = 0;
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            const qint64 w = face.textWidthUnits(word);
            if (line.isEmpty()) {
                if (w <= maxUnits) {
                    line = word;
                    lineUnits = w;
                } else {
                    breakWord(word, face, maxUnits, lines, line, lineUnits);
                }
            } else if (lineUnits + spaceUnits + w <= maxUnits) {
                line += QLatin1Char(' ');
                line += word;
                lineUnits += spaceUnits + w;
            } else {
                lines << line;
                line.clear();
                lineUnits = 0;
                if (w <= maxUnits) {
                    line = word;
                    lineUnits = w;
                } else {
                    breakWord(word, face, maxUnits, lines, line, lineUnits);
                }
            }
        }
        lines << line;
    }
    // A trailing line break does not make an extra line.
    if (lines.size() > 1 && normalised.endsWith(QLatin1Char('\n')) && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace velka::report

namespace velka::report {

FittedText fitText(const QString& text, const FontFace& face, double sizePt, double widthMm, double floorPt)
{
    constexpr double kTolerance = 0.01; // mm
    if (widthMm <= 0 || text.isEmpty() || face.textWidthMm(text, sizePt) <= widthMm + kTolerance)
        return {text, sizePt};
    // A text that fills its box to the edge would read as one with the text next to
    // it (two right-aligned figures side by side): it keeps a space's width free.
    widthMm = std::max(widthMm - face.textWidthMm(QStringLiteral(" "), sizePt), widthMm / 2);
    const double floor = std::min(floorPt, sizePt);
    // Width grows in proportion to the size: the exact fit, rounded down to a quarter point.
    const double exact = sizePt * widthMm / face.textWidthMm(text, sizePt);
    double size = std::floor(exact * 4) / 4;
    if (size >= floor) {
        while (size > floor && face.textWidthMm(text, size) > widthMm + kTolerance)
            size -= 0.25;
        return {text, size};
    }
    const QString ellipsis = face.glyph(U'\u2026') ? QStringLiteral("\u2026") : QStringLiteral("...");
    QString cut = text;
    while (!cut.isEmpty() && face.textWidthMm(cut + ellipsis, floor) > widthMm + kTolerance)
        cut.chop(1);
    return {cut + ellipsis, floor};
}

} // namespace velka::report
