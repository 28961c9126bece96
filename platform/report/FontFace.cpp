/*
 * Loads an installed TrueType font through Qt, measures text with it and writes a reduced font
 * file holding only the outlines in use. find() copies the raw tables once per family and style,
 * and parse() decodes metrics, advances and the character map from them. Text then goes from code
 * point to glyph number to advance width, in font units until the last step converts to
 * millimetres. subset() works from the same table copies and keeps the glyph numbers unchanged.
 */
#include "platform/report/FontFace.h"

#include "platform/core/Exceptions.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace velka::report {

namespace {

// Font tables are big-endian. A read outside the data gives 0 instead of failing, so a missing or
// truncated table decodes as zeros and the callers need no bounds checks of their own.
quint16 u16(const QByteArray& d, qsizetype at)
{
    if (at < 0 || at + 2 > d.size())
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
    return static_cast<quint16>((p[0] << 8) | p[1]);
}

qint16 s16(const QByteArray& d, qsizetype at) { return static_cast<qint16>(u16(d, at)); }

quint32 u32(const QByteArray& d, qsizetype at)
{
    if (at < 0 || at + 4 > d.size())
        return 0;
    const auto* p = reinterpret_cast<const uchar*>(d.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Overwrites bytes that must already exist; unlike the readers, the put functions do not check the
// position.
void put16(QByteArray& d, qsizetype at, quint16 v)
{
    d[at] = static_cast<char>(v >> 8);
    d[at + 1] = static_cast<char>(v & 0xFF);
}

void put32(QByteArray& d, qsizetype at, quint32 v)
{
    d[at] = static_cast<char>(v >> 24);
    d[at + 1] = static_cast<char>((v >> 16) & 0xFF);
    d[at + 2] = static_cast<char>((v >> 8) & 0xFF);
    d[at + 3] = static_cast<char>(v & 0xFF);
}

void append16(QByteArray& d, quint16 v)
{
    d.append(static_cast<char>(v >> 8));
    d.append(static_cast<char>(v & 0xFF));
}

void append32(QByteArray& d, quint32 v)
{
    append16(d, static_cast<quint16>(v >> 16));
    append16(d, static_cast<quint16>(v & 0xFFFF));
}

// Sums the data as big-endian 32-bit words, wrapping on overflow. Missing bytes of the last word
// count as zero, so 5 bytes make two words and the result equals that of the same data padded to a
// multiple of four.
quint32 tableChecksum(const QByteArray& d)
{
    quint32 sum = 0;
    const qsizetype n = (d.size() + 3) / 4;
    for (qsizetype i = 0; i < n; ++i) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b) {
            const qsizetype at = i * 4 + b;
            word = (word << 8) | (at < d.size() ? static_cast<uchar>(d[at]) : 0u);
        }
        sum += word;
    }
    return sum;
}

// Gives the first Unicode or Windows record with this id, decoded from UTF-16. A Macintosh record
// is only remembered as a fallback, since a better one may follow it; with no match the result is
// empty.
QString nameFromTable(const QByteArray& name, int nameId)
{
    const int count = u16(name, 2);
    const int storage = u16(name, 4);
    QString mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + qsizetype(i) * 12;
        const int platform = u16(name, rec);
        const int id = u16(name, rec + 6);
        const int length = u16(name, rec + 8);
        const int offset = u16(name, rec + 10);
        if (id != nameId)
            continue;
        // Record offsets count from the start of the string storage, not of the table.
        const QByteArray raw = name.mid(storage + offset, length);
        if (platform == 3 || platform == 0) {
            QString s;
            for (qsizetype k = 0; k + 1 < raw.size(); k += 2)
                s.append(QChar(u16(raw, k)));
            return s;
        }
        if (platform == 1)
            mac = QString::fromLatin1(raw);
    }
    return mac;
}

} // namespace

// The tables a subset needs, copied at load: the face keeps no font engine of
// Qt's alive, so it may outlive the application object.
struct FontFace::Tables {
    QHash<QByteArray, QByteArray> copies;
    // Filled by parse(). They share their bytes with the entries in copies, and spare subset() a
    // lookup for every glyph.
    QByteArray head, loca, glyf;
    int locFormat = 0;
    // The tag must have four characters, hence the trailing space in "cvt ". A tag that was not
    // copied gives an empty array.
    QByteArray get(const char* tag) const { return copies.value(QByteArray(tag, 4)); }
};

FontFace::~FontFace() = default;

// Matching ignores case and outer spaces. A family outside the map comes back trimmed but
// otherwise as written.
QString FontFace::substituteFamily(const QString& family)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("verdana"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
    };
    return map.value(family.trimmed().toLower(), family.trimmed());
}

std::shared_ptr<const FontFace> FontFace::find(const QString& family, bool bold, bool italic)
{
    static QHash<QString, std::shared_ptr<const FontFace>> cache;
    const QString installed = substituteFamily(family);
    // The key uses the substituted name, so bold Arial and bold Helvetica share the face
    // "liberation sans|b-".
    const QString key = installed.toLower() + QLatin1Char('|') + QLatin1Char(bold ? 'b' : '-') + QLatin1Char(italic ? 'i' : '-');
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QFont font(installed);
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferOutline);
    QRawFont raw = QRawFont::fromFont(font);
    // subset() can only work on TrueType outlines, so a font without a glyf table is refused. The
    // exception leaves before the cache is filled, and a later call tries again.
    if (!raw.isValid() || raw.fontTable("glyf").isEmpty() || raw.fontTable("head").isEmpty())
        throw Exception(QStringLiteral("Fonte TrueType não encontrada: %1").arg(family));

    std::shared_ptr<FontFace> face(new FontFace);
    face->m_tables = std::make_unique<Tables>();
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cvt ", "fpgm", "prep", "OS/2", "post", "cmap", "name"})
        face->m_tables->copies.insert(QByteArray(tag, 4), raw.fontTable(tag));
    face->m_family = raw.familyName();
    face->m_bold = bold;
    face->m_italic = italic;
    // The family and style must be set before this call, because parse() may build the PostScript
    // name from them.
    face->parse();
    cache.insert(key, face);
    return face;
}

void FontFace::parse()
{
    Tables& t = *m_tables;
    t.head = t.get("head");
    t.loca = t.get("loca");
    t.glyf = t.get("glyf");
    const QByteArray hhea = t.get("hhea");
    const QByteArray maxp = t.get("maxp");
    const QByteArray hmtx = t.get("hmtx");
    const QByteArray os2 = t.get("OS/2");
    const QByteArray post = t.get("post");
    const QByteArray cmap = t.get("cmap");

    // The lower limit keeps the size conversions from dividing by zero when the head table is
    // damaged.
    m_unitsPerEm = std::max<int>(16, u16(t.head, 18));
    for (int i = 0; i < 4; ++i)
        m_bbox[i] = s16(t.head, 36 + i * 2);
    t.locFormat = s16(t.head, 50);
    m_glyphCount = u16(maxp, 4);

    // Both sources end in a positive descent: the Windows value in OS/2 is stored positive, the
    // one in hhea negative and so negated here. lineHeightMm() relies on this when it adds the
    // two.
    if (os2.size() >= 78) {
        m_ascent = u16(os2, 74);
        m_descent = u16(os2, 76);
    } else {
        m_ascent = s16(hhea, 4);
        m_descent = -s16(hhea, 6);
    }
    // The capital height exists only from version 2 of OS/2; otherwise 70% of the ascent stands
    // in, 700 for an ascent of 1000.
    m_capHeight = (os2.size() >= 90 && u16(os2, 0) >= 2) ? s16(os2, 88) : m_ascent * 7 / 10;
    // The angle is a signed 16.16 fixed-point number: 0xFFF40000 gives -12 degrees.
    m_italicAngle = post.size() >= 8 ? static_cast<qint32>(u32(post, 4)) / 65536.0 : 0.0;

    const int metrics = u16(hhea, 34);
    m_advances.assign(static_cast<size_t>(m_glyphCount), 0);
    quint16 last = 0;
    // Only the first glyphs have an advance of their own in hmtx; the others repeat the last one.
    // A fixed-width font may store a single advance for all its glyphs.
    for (int g = 0; g < m_glyphCount; ++g) {
        if (g < metrics)
            last = u16(hmtx, qsizetype(g) * 4);
        m_advances[static_cast<size_t>(g)] = last;
    }
    m_defaultAdvance = m_advances.empty() ? 0 : m_advances[0];

    QString ps = nameFromTable(t.get("name"), 6);
    // Without a stored name, "Liberation Sans" in bold becomes "LiberationSans-Bold".
    if (ps.isEmpty()) {
        ps = m_family;
        ps.remove(QLatin1Char(' '));
        if (m_bold || m_italic)
            ps += QLatin1Char('-') + QLatin1String(m_bold ? "Bold" : "") + QLatin1String(m_italic ? "Italic" : "");
    }
    m_postScriptName = ps;

    // Character map: the Windows Unicode subtables, full repertoire first.
    m_bmpGlyphs.assign(0x10000, 0);
    const int subtables = u16(cmap, 2);
    qsizetype fmt4 = -1, fmt12 = -1;
    for (int i = 0; i < subtables; ++i) {
        const qsizetype rec = 4 + qsizetype(i) * 8;
        const int platform = u16(cmap, rec);
        const int encoding = u16(cmap, rec + 2);
        const qsizetype offset = u32(cmap, rec + 4);
        const int format = u16(cmap, offset);
        if (format == 12 && (platform == 3 || platform == 0) && fmt12 < 0)
            fmt12 = offset;
        if (format == 4 && ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) && fmt4 < 0)
            fmt4 = offset;
    }
    // Format 12 is preferred because it also reaches code points above 0xFFFF. When it is present,
    // format 4 is not read.
    if (fmt12 >= 0) {
        const quint32 groups = u32(cmap, fmt12 + 12);
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype at = fmt12 + 16 + qsizetype(g) * 12;
            const quint32 start = u32(cmap, at);
            const quint32 end = u32(cmap, at + 4);
            const quint32 glyph = u32(cmap, at + 8);
            // The second limit ends the loop at the last Unicode code point even if a damaged
            // group claims more. For a group starting at 0x41 with glyph 36, code 0x43 gets glyph
            // 38.
            for (quint32 c = start; c <= end && c < 0x110000; ++c) {
                const auto gid = static_cast<quint16>(glyph + (c - start));
                if (c < 0x10000)
                    m_bmpGlyphs[c] = gid;
                else
                    m_astralGlyphs.emplace_back(static_cast<char32_t>(c), gid);
            }
        }
        // glyph() searches this list by bisection, which needs it in order.
        std::sort(m_astralGlyphs.begin(), m_astralGlyphs.end());
    } else if (fmt4 >= 0) {
        const int segCount = u16(cmap, fmt4 + 6) / 2;
        const qsizetype ends = fmt4 + 14;
        // The extra 2 skips a padding field between the end codes and the start codes.
        const qsizetype starts = ends + segCount * 2 + 2;
        const qsizetype deltas = starts + segCount * 2;
        const qsizetype ranges = deltas + segCount * 2;
        for (int s = 0; s < segCount; ++s) {
            const quint32 end = u16(cmap, ends + s * 2);
            const quint32 start = u16(cmap, starts + s * 2);
            const quint16 delta = u16(cmap, deltas + s * 2);
            const quint16 range = u16(cmap, ranges + s * 2);
            for (quint32 c = start; c <= end && c < 0xFFFF; ++c) {
                quint16 gid = 0;
                if (range == 0) {
                    // The sum wraps at 65536, which is how negative deltas work: 0x41 with delta
                    // 0xFFE3 (-29) gives glyph 36.
                    gid = static_cast<quint16>(c + delta);
                } else {
                    // A range offset counts from the position where it is itself stored, not from
                    // the start of the table.
                    const qsizetype at = ranges + s * 2 + range + qsizetype(c - start) * 2;
                    gid = u16(cmap, at);
                    // Zero means no glyph and must stay zero, so the delta is left out.
                    if (gid != 0)
                        gid = static_cast<quint16>(gid + delta);
                }
                m_bmpGlyphs[c] = gid;
            }
        }
    }
}

// An unmapped code point gives glyph 0, the font's .notdef.
quint16 FontFace::glyph(char32_t codePoint) const
{
    if (codePoint < 0x10000)
        return m_bmpGlyphs[codePoint];
    auto it = std::lower_bound(m_astralGlyphs.begin(), m_astralGlyphs.end(), std::make_pair(codePoint, quint16(0)));
    return (it != m_astralGlyphs.end() && it->first == codePoint) ? it->second : 0;
}

qint64 FontFace::textWidthUnits(const QString& text) const
{
    qint64 width = 0;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        // A surrogate pair is measured as one character. A surrogate without its partner is looked
        // up alone.
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate())
            {
            c = QChar::surrogateToUcs4(p[i].unicode(), p[i + 1].unicode());
            ++i;
        }
        width += advance(glyph(c));
    }
    return width;
}

double FontFace::textWidthMm(const QString& text, double sizePt) const
{
    // Units become points through the em size, then millimetres at 72 points to the inch: one full
    // em at 12 pt is about 4.23 mm.
    return static_cast<double>(textWidthUnits(text)) * sizePt / m_unitsPerEm * (25.4 / 72.0);
}

double FontFace::lineHeightMm(double sizePt) const
{
    return static_cast<double>(m_ascent + m_descent) * sizePt / m_unitsPerEm * (25.4 / 72.0);
}

double FontFace::ascentMm(double sizePt) const
{
    return static_cast<double>(m_ascent) * sizePt / m_unitsPerEm * (25.4 / 72.0);
}

QByteArray FontFace::table(const char* tag) const
{
    return m_tables->get(tag);
}

// Glyphs left out become empty entries instead of being removed, so glyph numbers, advances and
// references between composite parts stay valid. The result has no character map and can only be
// addressed by glyph number. usedGlyphs is indexed by glyph number and may be shorter or longer
// than the font.
QByteArray FontFace::subset(const std::vector<bool>& usedGlyphs) const
{
    const Tables& t = *m_tables;
    const int glyphs = m_glyphCount;
    auto glyphRange = [&](int g, quint32& start, quint32& end) {
        // The short form of loca stores half the offset, so 50 means byte 100.
        if (t.locFormat == 0) {
            start = quint32(u16(t.loca, qsizetype(g) * 2)) * 2;
            end = quint32(u16(t.loca, qsizetype(g + 1) * 2)) * 2;
        } else {
            start = u32(t.loca, qsizetype(g) * 4);
            end = u32(t.loca, qsizetype(g + 1) * 4);
        }
        // Clamping both ends keeps a damaged loca from pointing outside glyf; a reversed pair
        // becomes an empty range.
        end = std::min<quint32>(end, static_cast<quint32>(t.glyf.size()));
        start = std::min(start, end);
    };

    // The glyphs to keep: those used, .notdef, and every part of a composite glyph.
    std::vector<bool> keep(static_cast<size_t>(glyphs), false);
    std::vector<int> pending;
    if (glyphs > 0) {
        keep[0] = true;
        pending.push_back(0);
    }
    for (int g = 1; g < glyphs && g < static_cast<int>(usedGlyphs.size()); ++g) {
        if (usedGlyphs[static_cast<size_t>(g)]) {
            keep[static_cast<size_t>(g)] = true;
            pending.push_back(g);
        }
    }
    // Parts may be composites themselves, so each newly kept glyph is queued in turn. The keep
    // check queues a glyph once, which also ends circular references.
    while (!pending.empty()) {
        const int g = pending.back();
        pending.pop_back();
        quint32 start = 0, end = 0;
        glyphRange(g, start, end);
        // A glyph header takes 10 bytes, and a negative contour count marks a composite.
        if (end - start < 10 || s16(t.glyf, start) >= 0)
            continue;
        qsizetype at = start + 10;
        for (;;) {
            const quint16 flags = u16(t.glyf, at);
            const quint16 part = u16(t.glyf, at + 2);
            if (part < glyphs && !keep[part]) {
                keep[part] = true;
                pending.push_back(part);
            }
            // Each part has 4 bytes of flags and glyph number, then two offsets as words or bytes,
            // then an optional scale of 2, 4 or 8 bytes. Flag 0x0020 says another part follows.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020) || at >= end)
                break;
        }
    }

    QByteArray glyf;
    QByteArray loca;
    loca.reserve((glyphs + 1) * 4);
    for (int g = 0; g < glyphs; ++g) {
        // Written before the outline is added, so a dropped glyph has the same offset as the next
        // one and hence length zero.
        append32(loca, static_cast<quint32>(glyf.size()));
        if (!keep[static_cast<size_t>(g)])
            continue;
        quint32 start = 0, end = 0;
        glyphRange(g, start, end);
        glyf.append(t.glyf.constData() + start, end - start);
        // Offsets stay multiples of four: after a 13-byte outline the next one starts at 16.
        while (glyf.size() % 4)
            glyf.append('\0');
    }
    // One more offset than glyphs, because a glyph's length is the distance to the next entry.
    append32(loca, static_cast<quint32>(glyf.size()));

    QByteArray head = t.head;
    put32(head, 8, 0);  // checkSumAdjustment, set below
    put16(head, 50, 1); // long offsets in loca

    struct Entry {
        const char* tag;
        QByteArray data;
    };
    std::vector<Entry> tables;
    auto add = [&](const char* tag, QByteArray data) {
        // Fonts without hinting may lack cvt, fpgm or prep; an empty table gets no directory
        // entry.
        if (!data.isEmpty())
            tables.push_back({tag, std::move(data)});
    };
    add("cvt ", t.get("cvt "));
    add("fpgm", t.get("fpgm"));
    add("glyf", glyf);
    add("head", head);
    add("hhea", t.get("hhea"));
    add("hmtx", t.get("hmtx"));
    add("loca", loca);
    add("maxp", t.get("maxp"));
    add("prep", t.get("prep"));
    // Tags are already in ascending order, as the table directory requires.

    const auto count = static_cast<quint16>(tables.size());
    quint16 power = 1, log2 = 0;
    // Finds the largest power of two within the table count for the directory's search fields.
    // Nine tables give 8 and 3, written as 128, 3 and 16.
    while (power * 2 <= count) {
        power = static_cast<quint16>(power * 2);
        ++log2;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, count);
    append16(out, static_cast<quint16>(power * 16));
    append16(out, log2);
    append16(out, static_cast<quint16>(count * 16 - power * 16));
    // Offsets count from the start of the file, past a 12-byte header and 16 bytes per table: 156
    // for nine tables.
    quint32 offset = 12 + quint32(count) * 16;
    qsizetype headOffset = 0;
    for (const Entry& e : tables) {
        out.append(e.tag, 4);
        append32(out, tableChecksum(e.data));
        append32(out, offset);
        append32(out, static_cast<quint32>(e.data.size()));
        if (qstrncmp(e.tag, "head", 4) == 0)
            headOffset = offset;
        // Must round up just as the padding below does: a 54-byte table advances the offset by 56.
        offset += (static_cast<quint32>(e.data.size()) + 3) & ~3u;
    }
    for (const Entry& e : tables) {
        out.append(e.data);
        while (out.size() % 4)
            out.append('\0');
    }
    // Comes last because it covers the whole file, summed while the field itself is still zero.
    // Any byte changed afterwards would make it wrong.
    put32(out, headOffset + 8, 0xB1B0AFBAu - tableChecksum(out));
    return out;
}

} // namespace velka::report
