#include "platform/report/TextLayout.h"

#include "platform/report/FontFace.h"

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
