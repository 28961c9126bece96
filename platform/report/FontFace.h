#pragma once
// A TrueType face as the report engine measures and embeds it.
//
// Layout, the PDF writer and the page painters must agree on text widths, so
// the engine reads the metrics straight from the font's tables (advance widths,
// character map, ascent and descent) instead of asking a paint device. The face
// is found through Qt's font database; the family names of the report layouts
// are mapped to the metric-compatible fonts installed on the machine first.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace velka::report {

class FontFace {
public:
    // The installed family that stands in for a layout's family ("Arial" is
    // drawn with "Liberation Sans", which has the same metrics).
    static QString substituteFamily(const QString& family);

    // The face for a family and style, loaded once per process (GUI thread only).
    // Throws velka::Exception when no TrueType face can be found.
    static std::shared_ptr<const FontFace> find(const QString& family, bool bold, bool italic);

    const QString& familyName() const { return m_family; }
    const QString& postScriptName() const { return m_postScriptName; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }

    int unitsPerEm() const { return m_unitsPerEm; }
    // Distances above and below the baseline, positive, in font units.
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int capHeight() const { return m_capHeight; }
    double italicAngle() const { return m_italicAngle; }
    // xMin, yMin, xMax, yMax in font units.
    const int* boundingBox() const { return m_bbox; }
    int glyphCount() const { return m_glyphCount; }

    // Glyph of a Unicode code point (0 when the face has none).
    quint16 glyph(char32_t codePoint) const;
    // Advance width of a glyph in font units.
    int advance(quint16 glyph) const { return glyph < m_advances.size() ? m_advances[glyph] : m_defaultAdvance; }
    // Width of a text in font units (no kerning, as the PDF output draws it).
    qint64 textWidthUnits(const QString& text) const;
    // Width of a text, in millimetres, at a size in points.
    double textWidthMm(const QString& text, double sizePt) const;
    // Ascent plus descent in millimetres at a size in points: the height of one line.
    double lineHeightMm(double sizePt) const;
    double ascentMm(double sizePt) const;

    // A table of the face ("glyf", "head", ...) among those the engine reads; empty otherwise.
    QByteArray table(const char* tag) const;

    // Builds a TrueType font program that keeps only the given glyphs (and the
    // parts of composite glyphs), for embedding. Glyph numbers stay the same.
    QByteArray subset(const std::vector<bool>& usedGlyphs) const;

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

private:
    FontFace() = default;
    void parse();
    struct Tables;
    std::unique_ptr<Tables> m_tables;

    QString m_family;
    QString m_postScriptName;
    bool m_bold = false;
    bool m_italic = false;
    int m_unitsPerEm = 2048;
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    double m_italicAngle = 0;
    int m_bbox[4] = {0, 0, 0, 0};
    int m_glyphCount = 0;
    int m_defaultAdvance = 0;
    std::vector<quint16> m_advances;
    std::vector<quint16> m_bmpGlyphs; // glyph for every code point below 0x10000
    std::vector<std::pair<char32_t, quint16>> m_astralGlyphs; // sorted, code points above 0xFFFF
};

} // namespace velka::report
