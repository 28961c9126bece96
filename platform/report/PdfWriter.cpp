/*
 * Turns pages into a PDF file written strictly front to back. Object numbers are handed out before
 * the objects are written, so an object can refer to one that follows it. Page contents and images
 * go out page by page, while fonts, resources, page tree, outline and catalog wait for finish(),
 * because they depend on what the pages used. Output passes through write(), whose running offset
 * feeds the cross-reference table at the end. Pages, title, date and outline must therefore be
 * supplied before finish(), which commits the file.
 */
#include "platform/report/PdfWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/report/FontFace.h"

#include <QCryptographicHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace velka::report {

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

// Appends a number with at most two decimals (what page coordinates need).
void num(std::string& out, double v)
{
    // Working in whole hundredths avoids exponents, which PDF does not accept, and any locale's
    // decimal comma. 12.05 becomes 1205 and prints as 12.05, 12.5 drops its last zero, and -0.004
    // rounds to 0 and prints without a sign.
    long long scaled = std::llround(v * 100.0);
    if (scaled < 0) {
        out.push_back('-');
        scaled = -scaled;
    }
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, scaled / 100);
    (void)ec;
    out.append(buf, end);
    const int frac = static_cast<int>(scaled % 100);
    if (frac) {
        out.push_back('.');
        out.push_back(static_cast<char>('0' + frac / 10));
        if (frac % 10)
            out.push_back(static_cast<char>('0' + frac % 10));
    }
}

void integer(std::string& out, long long v)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, end);
}

void color(std::string& out, QRgb c, const char* op)
{
    // PDF colour components run from 0 to 1, so 128 is written as 0.5. The operator decides the
    // use: rg for filling, RG for stroking.
    num(out, qRed(c) / 255.0);
    out.push_back(' ');
    num(out, qGreen(c) / 255.0);
    out.push_back(' ');
    num(out, qBlue(c) / 255.0);
    out.push_back(' ');
    out += op;
    out.push_back('\n');
}

const char kHex[] = "0123456789ABCDEF";

// Gives four digits, high byte first: 65 becomes 0041. Glyph codes in page text depend on this
// fixed width, as nothing separates them.
void hex16(std::string& out, quint16 v)
{
    out.push_back(kHex[(v >> 12) & 0xF]);
    out.push_back(kHex[(v >> 8) & 0xF]);
    out.push_back(kHex[(v >> 4) & 0xF]);
    out.push_back(kHex[v & 0xF]);
}

// A PDF text string in UTF-16 with its byte order mark, as hex.
std::string textString(const QString& text)
{
    // Hex needs no escaping of brackets or backslashes. A character above U+FFFF is two QChars and
    // so comes out as the surrogate pair UTF-16 expects.
    std::string out = "<FEFF";
    for (QChar c : text)
        hex16(out, c.unicode());
    out.push_back('>');
    return out;
}

QByteArray deflate(const QByteArray& data, int level)
{
    // qCompress prefixes the zlib stream with its length in four bytes.
    QByteArray z = qCompress(data, level);
    // FlateDecode expects the bare zlib stream, so a reader would fail on the prefix.
    return z.mid(4);
}

} // namespace

// One embedded font, shared by the pages that use its face. Its objects are written only in
// finish(), when used and unicode, both indexed by glyph number, have collected the glyphs of the
// whole document.
struct PdfWriter::Font {
    std::shared_ptr<const FontFace> face;
    int number = 0;
    int id = 0; // the Type0 font object
    std::vector<bool> used;
    std::vector<char32_t> unicode; // glyph -> first character drawn with it
};

PdfWriter::PdfWriter(const QString& path) : m_path(path), m_file(path)
{
    // Entry 0 heads the list of free objects in a PDF, so real numbers start at 1 and an object
    // number is also its index in m_xref.
    m_xref.push_back(0);
    // Reserved now because pages refer to the page tree and the resources long before finish()
    // writes them.
    m_catalogId = allocate();
    m_pagesId = allocate();
    m_resourcesId = allocate();
    m_infoId = allocate();
    // The four bytes above 127 mark the file as binary for tools that would otherwise treat it as
    // text. The length, 15, counts both lines.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15);
}

PdfWriter::~PdfWriter() = default; // an unfinished output is dropped by m_file

int PdfWriter::allocate()
{
    // -1 means the object has not been written; beginObject() replaces it with the offset.
    m_xref.push_back(-1);
    return static_cast<int>(m_xref.size() - 1);
}

void PdfWriter::write(const char* data, qsizetype size)
{
    m_file.write(data, size);
    // m_offset has to match the file position: bytes that went to m_file directly would shift the
    // recorded offset of every later object.
    m_offset += size;
}

void PdfWriter::beginObject(int id)
{
    // The offset is taken before the header goes out, because the cross-reference table must point
    // at the first byte of the object. The caller writes the closing endobj and must do so before
    // beginning another object.
    m_xref[static_cast<size_t>(id)] = m_offset;
    std::string head;
    integer(head, id);
    head += " 0 obj\n";
    write(head);
}

void PdfWriter::writeStream(int id, const std::string& dictionary, const QByteArray& data, bool compress)
{
    // Compressed before the header is built, since /Length comes ahead of the data and must give
    // the size as stored. The line break before endstream is not counted in it.
    const QByteArray body = compress ? deflate(data, m_level) : data;
    beginObject(id);
    std::string head = "<< ";
    head += dictionary;
    if (compress)
        head += " /Filter /FlateDecode";
    head += " /Length ";
    integer(head, body.size());
    head += " >>\nstream\n";
    write(head);
    write(body.constData(), body.size());
    write("\nendstream\nendobj\n", 18);
}

PdfWriter::Font& PdfWriter::fontFor(const FontTable& table, int index)
{
    // Font indexes have meaning only within their table, so another table empties the quick
    // lookup. m_fontByFace stays, and a face met again through a new table keeps its number and is
    // embedded once.
    if (&table != m_lastTable) {
        m_lastTable = &table;
        m_tableFonts.clear();
    }
    if (static_cast<size_t>(index) < m_tableFonts.size() && m_tableFonts[static_cast<size_t>(index)])
        return *m_tableFonts[static_cast<size_t>(index)];
    const FontFace* face = &table.face(index);
    Font* font = m_fontByFace.value(face);
    if (!font) {
        auto owned = std::make_unique<Font>();
        // Holding a reference keeps the face alive until finish() and its address valid as the key
        // in m_fontByFace.
        owned->face = table.faceRef(index);
        // The number names the font in page contents, as in /F1; the id is the object that
        // finish() ties to that name.
        owned->number = static_cast<int>(m_fonts.size()) + 1;
        owned->id = allocate();
        owned->used.assign(static_cast<size_t>(face->glyphCount()), false);
        owned->unicode.assign(static_cast<size_t>(face->glyphCount()), 0);
        font = owned.get();
        m_fonts.push_back(std::move(owned));
        m_fontByFace.insert(face, font);
    }
    // Slots skipped by the resize stay null, which the test above takes as not looked up yet.
    if (m_tableFonts.size() <= static_cast<size_t>(index))
        m_tableFonts.resize(static_cast<size_t>(index) + 1, nullptr);
    m_tableFonts[static_cast<size_t>(index)] = font;
    return *font;
}

const PdfWriter::ImageRef& PdfWriter::imageFor(const QImage& image)
{
    // Copies of a QImage that share their pixels have the same key, so a logo repeated on many
    // pages is stored once.
    const qint64 key = image.cacheKey();
    if (auto it = m_images.constFind(key); it != m_images.constEnd())
        return *it;
    ImageRef ref;
    ref.id = allocate();
    ref.number = static_cast<int>(m_images.size()) + 1;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(static_cast<qsizetype>(rgb.width()) * rgb.height() * 3);
    // QImage pads rows to four bytes while PDF wants them packed, so only the pixels are copied: a
    // row 5 pixels wide takes 15 of its 16 bytes.
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), static_cast<qsizetype>(rgb.width()) * 3);
    std::string dict = "/Type /XObject /Subtype /Image /Width ";
    integer(dict, rgb.width());
    dict += " /Height ";
    integer(dict, rgb.height());
    dict += " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    // RGB pixels carry no transparency, so the alpha channel becomes a grey image of its own that
    // the picture names as /SMask. It can be written here because the picture's object has not
    // begun yet.
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        QByteArray mask;
        for (int y = 0; y < alpha.height(); ++y)
            mask.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), alpha.width());
        const int maskId = allocate();
        std::string maskDict = "/Type /XObject /Subtype /Image /Width ";
        integer(maskDict, alpha.width());
        maskDict += " /Height ";
        integer(maskDict, alpha.height());
        maskDict += " /ColorSpace /DeviceGray /BitsPerComponent 8";
        writeStream(maskId, maskDict, mask, true);
        dict += " /SMask ";
        integer(dict, maskId);
        dict += " 0 R";
    }
    writeStream(ref.id, dict, pixels, true);
    return *m_images.insert(key, ref);
}

// Collects the drawing operators in a string and writes the content and page objects after the
// loop. Images met on the way go to the file at once, which works only because no object of the
// page is open by then. Fonts are merely registered, with their glyphs marked as used.
void PdfWriter::writePage(const Page& page)
{
    const double height = page.size.height() * kPtPerMm;
    std::string c;
    c.reserve(16384);
    bool inText = false;
    // These mirror the viewer's graphics state, so an operator is written only when a value
    // changes. Each page starts from the defaults, hence locals, with start values that no item
    // matches.
    const Font* currentFont = nullptr;
    double currentSize = -1;
    std::optional<QRgb> fill, stroke;
    double lineWidth = -1;

    // Paths and images may not be drawn between BT and ET, so the text object is closed before
    // them; neighbouring text items share one.
    auto endText = [&] {
        if (inText) {
            c += "ET\n";
            inText = false;
        }
    };
    auto setFill = [&](QRgb rgb) {
        if (fill != rgb) {
            color(c, rgb, "rg");
            fill = rgb;
        }
    };
    // PDF keeps separate colours for stroking and filling, so they are tracked apart.
    auto setStroke = [&](QRgb rgb, double widthPt) {
        if (stroke != rgb) {
            color(c, rgb, "RG");
            stroke = rgb;
        }
        if (lineWidth != widthPt) {
            num(c, widthPt);
            c += " w\n";
            lineWidth = widthPt;
        }
    };
    auto point = [&](double xMm, double yMm) {
        num(c, xMm * kPtPerMm);
        c.push_back(' ');
        // PDF measures upwards from the bottom edge. On a page 297 mm high, 841.89 pt, a point 10
        // mm from the top lands at 813.54 pt.
        num(c, height - yMm * kPtPerMm);
    };
    auto segment = [&](QPointF a, QPointF b) {
        point(a.x(), a.y());
        c += " m ";
        point(b.x(), b.y());
        c += " l S\n";
    };

    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            if (t->text.isEmpty())
                continue;
            Font& font = fontFor(*page.fonts, t->font);
            const FontSpec& spec = page.fonts->spec(t->font);
            const FontFace& face = *font.face;
            if (!inText) {
                c += "BT\n";
                inText = true;
            }
            // The choice of font outlasts ET, so it is not repeated when a new text object starts.
            // A change of size alone does need a new Tf.
            if (currentFont != &font || currentSize != spec.size) {
                c += "/F";
                integer(c, font.number);
                c.push_back(' ');
                num(c, spec.size);
                c += " Tf\n";
                currentFont = &font;
                currentSize = spec.size;
            }
            setFill(t->color);
            // Tm sets the baseline, while the item gives the top of its box. The position is
            // absolute, so the previous text's width has no effect.
            const double baseline = t->box.top() + face.ascentMm(spec.size);
            c += "1 0 0 1 ";
            point(t->textLeft(), baseline);
            c += " Tm <";
            const QChar* p = t->text.constData();
            const qsizetype n = t->text.size();
            for (qsizetype i = 0; i < n; ++i) {
                char32_t ch = p[i].unicode();
                // A surrogate pair is one character and must give one glyph; an unpaired half is
                // looked up as it is.
                if (QChar::isHighSurrogate(ch) && i + 1 < n && p[i + 1].isLowSurrogate())
                    {
                    ch = QChar::surrogateToUcs4(p[i].unicode(), p[i + 1].unicode());
                    ++i;
                }
                const quint16 g = face.glyph(ch);
                // Marks the glyph for embedding and remembers the first character that led to it.
                // When two characters share a glyph, copying text from the PDF gives the first one
                // for both.
                if (g < font.used.size() && !font.used[g]) {
                    font.used[g] = true;
                    font.unicode[g] = ch;
                }
                hex16(c, g);
            }
            c += "> Tj\n";
            if (spec.underline || spec.strikeOut) {
                endText();
                // PDF text has no underline of its own, so it is drawn as a line that grows with
                // the font: 12 pt gives 0.67 pt, and below 9 pt the minimum of 0.5 applies.
                const double widthPt = std::max(0.5, spec.size / 18.0);
                setStroke(t->color, widthPt);
                // y grows downwards here, so the underline lies a tenth of the font size below the
                // baseline and the strike-out 30 % of the ascent above it.
                const double underY = baseline + spec.size * 0.1 / kPtPerMm;
                const double strikeY = baseline - face.ascentMm(spec.size) * 0.3;
                if (spec.underline)
                    segment(QPointF(t->textLeft(), underY), QPointF(t->textLeft() + t->width, underY));
                if (spec.strikeOut)
                    segment(QPointF(t->textLeft(), strikeY), QPointF(t->textLeft() + t->width, strikeY));
            }
            continue;
        }
        endText();
        if (const auto* l = std::get_if<LineItem>(&item)) {
            setStroke(l->color, l->weightPt);
            segment(l->from, l->to);
        } else if (const auto* r = std::get_if<RectItem>(&item)) {
            if (!r->fill && !r->border)
                continue;
            if (r->fill)
                setFill(*r->fill);
            if (r->border)
                setStroke(*r->border, r->borderPt);
            // The re operator takes the lower left corner and extends upwards, hence the bottom of
            // the box.
            point(r->box.left(), r->box.bottom());
            c.push_back(' ');
            num(c, r->box.width() * kPtPerMm);
            c.push_back(' ');
            num(c, r->box.height() * kPtPerMm);
            // B fills and strokes, f only fills and S only strokes.
            c += r->fill && r->border ? " re B\n" : r->fill ? " re f\n" : " re S\n";
        } else if (const auto* im = std::get_if<ImageItem>(&item)) {
            if (im->image.isNull())
                continue;
            const ImageRef& ref = imageFor(im->image);
            const QRectF target = im->target();
            // A PDF image covers a unit square, so the matrix stretches that square to the
            // target's size and moves its lower left corner into place. q and Q confine the matrix
            // to this picture; without them it would distort everything after it.
            c += "q ";
            num(c, target.width() * kPtPerMm);
            c += " 0 0 ";
            num(c, target.height() * kPtPerMm);
            c.push_back(' ');
            point(target.left(), target.bottom());
            c += " cm /Im";
            integer(c, ref.number);
            c += " Do Q\n";
        } else if (const auto* k = std::get_if<CheckItem>(&item)) {
            const QRectF sq = k->square();
            setStroke(k->color, 0.75);
            point(sq.left(), sq.bottom());
            c.push_back(' ');
            num(c, sq.width() * kPtPerMm);
            c.push_back(' ');
            num(c, sq.height() * kPtPerMm);
            c += " re S\n";
            if (k->checked) {
                setStroke(k->color, 1.5);
                // The tick uses the same fractions of the square as PagePainter, so a change of
                // shape belongs in both.
                point(sq.left() + sq.width() * 0.2, sq.top() + sq.height() * 0.55);
                c += " m ";
                point(sq.left() + sq.width() * 0.42, sq.top() + sq.height() * 0.78);
                c += " l ";
                point(sq.left() + sq.width() * 0.82, sq.top() + sq.height() * 0.22);
                c += " l S\n";
            }
        }
    }
    endText();

    const int contentId = allocate();
    // fromRawData does not copy, so c must stay unchanged until the call returns.
    writeStream(contentId, std::string(), QByteArray::fromRawData(c.data(), static_cast<qsizetype>(c.size())), true);
    const int pageId = allocate();
    beginObject(pageId);
    std::string dict = "<< /Type /Page /Parent ";
    integer(dict, m_pagesId);
    dict += " 0 R /MediaBox [0 0 ";
    num(dict, page.size.width() * kPtPerMm);
    dict.push_back(' ');
    num(dict, height);
    dict += "] /Resources ";
    integer(dict, m_resourcesId);
    dict += " 0 R /Contents ";
    integer(dict, contentId);
    dict += " 0 R >>\nendobj\n";
    write(dict);
    // The order of these ids becomes the page order in finish(). The height is kept so that
    // writeOutline() can turn positions measured from the top into PDF ones.
    m_pageIds.push_back(pageId);
    m_pageHeights.push_back(height);
}

void PdfWriter::setOutline(const std::vector<OutlineNode>& outline)
{
    m_outline.clear();
    // Only groups become bookmarks; with page nodes alone the list stays empty and finish() writes
    // no outline.
    for (const OutlineNode& node : outline)
        if (node.kind == OutlineNode::GroupNode)
            m_outline.push_back(node);
}

// Runs from finish(), since the embedded program, the widths and the character map all cover just
// the glyphs collected while pages were written.
void PdfWriter::writeFont(Font& font)
{
    const FontFace& face = *font.face;
    // PDF states font measures in thousandths of the em: with 2048 units per em, an advance of
    // 1024 becomes 500.
    const double scale = 1000.0 / face.unitsPerEm();
    // A subset tag of six capital letters, different for each font of the file.
    QByteArray tag(6, 'A');
    // The font number goes into the hash so that two faces with the same PostScript name do not
    // start from the same input.
    const QByteArray digest = QCryptographicHash::hash(face.postScriptName().toUtf8() + QByteArray::number(font.number),
                                                       QCryptographicHash::Md5);
    for (int i = 0; i < 6; ++i)
        tag[i] = static_cast<char>('A' + static_cast<uchar>(digest[i]) % 26);
    QString psName = face.postScriptName();
    // A space would end the PDF name early.
    psName.remove(QLatin1Char(' '));
    const std::string baseName = (tag + '+' + psName.toLatin1()).toStdString();

    const int cidId = allocate();
    const int descriptorId = allocate();
    const int fileId = allocate();
    const int toUnicodeId = allocate();

    // Page contents hold the face's glyph numbers and /CIDToGIDMap is Identity, so this relies on
    // the subset keeping the original numbering.
    const QByteArray program = face.subset(font.used);
    std::string fileDict = "/Length1 ";
    // /Length1 is the size before compression; writeStream() adds the compressed one as /Length.
    integer(fileDict, program.size());
    writeStream(fileId, fileDict, program, true);

    beginObject(descriptorId);
    const int* bbox = face.boundingBox();
    std::string d = "<< /Type /FontDescriptor /FontName /" + baseName;
    d += " /Flags ";
    integer(d, 32 | (face.italic() ? 64 : 0));
    d += " /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        integer(d, std::lround(bbox[i] * scale));
        d.push_back(i < 3 ? ' ' : ']');
    }
    d += " /ItalicAngle ";
    num(d, face.italicAngle());
    d += " /Ascent ";
    integer(d, std::lround(face.ascent() * scale));
    d += " /Descent ";
    // The descriptor counts depth below the baseline as negative, hence the sign change.
    integer(d, -std::lround(face.descent() * scale));
    d += " /CapHeight ";
    integer(d, std::lround(face.capHeight() * scale));
    d += face.bold() ? " /StemV 120" : " /StemV 80";
    d += " /FontFile2 ";
    integer(d, fileId);
    d += " 0 R >>\nendobj\n";
    write(d);

    // Widths of the glyphs used, in runs of consecutive glyphs.
    std::string widths = "[";
    // The inner loop moves g on, so the outer one has no step of its own. Glyphs 3, 4 and 7 with
    // widths 500, 600 and 250 give [3 [500 600 ] 7 [250 ] ].
    for (size_t g = 0; g < font.used.size();) {
        if (!font.used[g]) {
            ++g;
            continue;
        }
        integer(widths, static_cast<long long>(g));
        widths += " [";
        while (g < font.used.size() && font.used[g]) {
            integer(widths, std::lround(face.advance(static_cast<quint16>(g)) * scale));
            widths.push_back(' ');
            ++g;
        }
        widths += "] ";
    }
    widths += "]";

    beginObject(cidId);
    std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName;
    cid += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    integer(cid, descriptorId);
    cid += " 0 R /CIDToGIDMap /Identity /DW ";
    // /DW is the width a viewer assumes for glyphs missing from /W; glyph 0 supplies it.
    integer(cid, std::lround(face.advance(0) * scale));
    cid += " /W " + widths + " >>\nendobj\n";
    write(cid);

    // Glyph numbers back to characters, so text can be searched and copied.
    std::vector<std::pair<quint16, char32_t>> map;
    for (size_t g = 0; g < font.used.size(); ++g)
        if (font.used[g] && font.unicode[g])
            map.emplace_back(static_cast<quint16>(g), font.unicode[g]);
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 glyphs are split into 100, 100 and 50.
    for (size_t i = 0; i < map.size(); i += 100) {
        const size_t n = std::min<size_t>(100, map.size() - i);
        integer(cmap, static_cast<long long>(n));
        cmap += " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap.push_back('<');
            hex16(cmap, map[k].first);
            cmap += "> <";
            const char32_t u = map[k].second;
            if (u > 0xFFFF) {
                // U+1F600 leaves 0xF600, which gives the pair D83D DE00.
                const char32_t v = u - 0x10000;
                hex16(cmap, static_cast<quint16>(0xD800 + (v >> 10)));
                hex16(cmap, static_cast<quint16>(0xDC00 + (v & 0x3FF)));
            } else {
                hex16(cmap, static_cast<quint16>(u));
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(toUnicodeId, std::string(), QByteArray::fromStdString(cmap), true);

    // Written under the id reserved in fontFor(), the one the resource dictionary lists.
    beginObject(font.id);
    std::string type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName;
    type0 += " /Encoding /Identity-H /DescendantFonts [";
    integer(type0, cidId);
    type0 += " 0 R] /ToUnicode ";
    integer(type0, toUnicodeId);
    type0 += " 0 R >>\nendobj\n";
    write(type0);
}

// Rebuilds a tree from the flat list of groups and their levels, links each node to its parent,
// neighbours and children, and then writes the catalog, which has to name the root. Every id is
// allocated first because the links point forwards as well as back.
void PdfWriter::writeOutline()
{
    // Parent of each node: the nearest earlier node of a lower level.
    const int count = static_cast<int>(m_outline.size());
    std::vector<int> ids(static_cast<size_t>(count));
    for (int& id : ids)
        id = allocate();
    const int rootId = allocate();
    std::vector<int> parent(static_cast<size_t>(count), -1);
    std::vector<int> stack;
    for (int i = 0; i < count; ++i) {
        // The stack holds the open ancestors, so dropping those of the same or a deeper level
        // leaves the parent on top. Levels 0, 1, 1, 0 give parents -1, 0, 0, -1; a jump from 0 to
        // 2 still hangs the node under the 0.
        while (!stack.empty() && m_outline[static_cast<size_t>(stack.back())].level >= m_outline[static_cast<size_t>(i)].level)
            stack.pop_back();
        parent[static_cast<size_t>(i)] = stack.empty() ? -1 : stack.back();
        stack.push_back(i);
    }
    std::map<int, std::vector<int>> children; // parent index (-1 root) -> children in order
    for (int i = 0; i < count; ++i)
        children[parent[static_cast<size_t>(i)]].push_back(i);
    // Open descendants of every node (bookmarks start expanded).
    std::vector<int> descendants(static_cast<size_t>(count), 0);
    // Going backwards means a node's own total is complete before it is added to its parent. A
    // chain of levels 0, 1, 2 gives 2, 1, 0.
    for (int i = count - 1; i >= 0; --i)
        if (parent[static_cast<size_t>(i)] >= 0)
            descendants[static_cast<size_t>(parent[static_cast<size_t>(i)])] += 1 + descendants[static_cast<size_t>(i)];

    auto ref = [](std::string& s, int id) {
        integer(s, id);
        s += " 0 R";
    };
    std::vector<qsizetype> position(static_cast<size_t>(count), 0); // index among its siblings
    for (const auto& [p, list] : children)
        for (size_t k = 0; k < list.size(); ++k)
            position[static_cast<size_t>(list[k])] = static_cast<qsizetype>(k);
    for (int i = 0; i < count; ++i) {
        const OutlineNode& node = m_outline[static_cast<size_t>(i)];
        const int p = parent[static_cast<size_t>(i)];
        const std::vector<int>& siblings = children[p];
        const qsizetype pos = position[static_cast<size_t>(i)];
        beginObject(ids[static_cast<size_t>(i)]);
        std::string s = "<< /Title " + textString(node.title) + " /Parent ";
        ref(s, p < 0 ? rootId : ids[static_cast<size_t>(p)]);
        if (pos > 0) {
            s += " /Prev ";
            ref(s, ids[static_cast<size_t>(siblings[static_cast<size_t>(pos - 1)])]);
        }
        if (static_cast<size_t>(pos + 1) < siblings.size()) {
            s += " /Next ";
            ref(s, ids[static_cast<size_t>(siblings[static_cast<size_t>(pos + 1)])]);
        }
        // find() rather than [], which would add an empty list for a leaf, and front() on that is
        // undefined.
        if (auto it = children.find(i); it != children.end()) {
            s += " /First ";
            ref(s, ids[static_cast<size_t>(it->second.front())]);
            s += " /Last ";
            ref(s, ids[static_cast<size_t>(it->second.back())]);
            s += " /Count ";
            integer(s, descendants[static_cast<size_t>(i)]);
        }
        // A page number outside the document falls back to the first or last page. The clamp needs
        // at least one page, which finish() ensures before calling.
        const size_t page = static_cast<size_t>(std::clamp(node.page, 1, static_cast<int>(m_pageIds.size())) - 1);
        s += " /Dest [";
        ref(s, m_pageIds[page]);
        s += " /XYZ 0 ";
        // The distance from the top becomes one from the bottom; null leaves the viewer's zoom as
        // it is.
        num(s, m_pageHeights[page] - node.y * kPtPerMm);
        s += " null] >>\nendobj\n";
        write(s);
    }
    beginObject(rootId);
    std::string root = "<< /Type /Outlines";
    if (count > 0) {
        const std::vector<int>& top = children[-1];
        root += " /First ";
        ref(root, ids[static_cast<size_t>(top.front())]);
        root += " /Last ";
        ref(root, ids[static_cast<size_t>(top.back())]);
        root += " /Count ";
        // With all nodes expanded, the root's count is the whole list, not just the top level.
        integer(root, count);
    }
    root += " >>\nendobj\n";
    write(root);

    beginObject(m_catalogId);
    std::string catalog = "<< /Type /Catalog /Pages ";
    ref(catalog, m_pagesId);
    catalog += " /Outlines ";
    ref(catalog, rootId);
    // Asks the viewer to open with the bookmark panel showing.
    catalog += " /PageMode /UseOutlines >>\nendobj\n";
    write(catalog);
}

// Writes what had to wait for the last page. The cross-reference table comes after all objects
// because it lists their offsets, and a second call does nothing.
void PdfWriter::finish()
{
    if (m_finished)
        return;
    // A PDF needs a page, so an empty report gets one blank A4 sheet. The null font table is
    // harmless as there are no items to look it up.
    if (m_pageIds.empty())
        writePage(Page{1, QSizeF(210, 297), {}, nullptr});

    for (auto& font : m_fonts)
        writeFont(*font);

    // One dictionary serves all pages, so the /F and /Im numbers must be unique across the file,
    // not just within a page.
    beginObject(m_resourcesId);
    std::string res = "<< /ProcSet [/PDF /Text /ImageC] /Font <<";
    for (const auto& font : m_fonts) {
        res += " /F";
        integer(res, font->number);
        res.push_back(' ');
        integer(res, font->id);
        res += " 0 R";
    }
    res += " >> /XObject <<";
    for (const ImageRef& image : m_images) {
        res += " /Im";
        integer(res, image.number);
        res.push_back(' ');
        integer(res, image.id);
        res += " 0 R";
    }
    res += " >> >>\nendobj\n";
    write(res);

    beginObject(m_pagesId);
    std::string pages = "<< /Type /Pages /Count ";
    integer(pages, static_cast<long long>(m_pageIds.size()));
    pages += " /Kids [";
    for (size_t i = 0; i < m_pageIds.size(); ++i) {
        if (i)
            pages.push_back(' ');
        integer(pages, m_pageIds[i]);
        pages += " 0 R";
    }
    pages += "] >>\nendobj\n";
    write(pages);

    // The catalog is written on exactly one of these branches; writeOutline() includes it.
    if (!m_outline.empty()) {
        writeOutline();
    } else {
        beginObject(m_catalogId);
        std::string catalog = "<< /Type /Catalog /Pages ";
        integer(catalog, m_pagesId);
        catalog += " 0 R >>\nendobj\n";
        write(catalog);
    }

    beginObject(m_infoId);
    const QDateTime created = m_created.isValid() ? m_created : QDateTime::currentDateTime();
    std::string info = "<< /Producer " + textString(QStringLiteral("Velka report engine"));
    if (!m_title.isEmpty())
        info += " /Title " + textString(m_title);
    info += " /CreationDate (D:" + created.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + ") >>\nendobj\n";
    write(info);

    // Noted before the table is written, since startxref must give the position where it begins.
    const qint64 xrefOffset = m_offset;
    std::string xref = "xref\n0 ";
    integer(xref, static_cast<long long>(m_xref.size()));
    xref += "\n0000000000 65535 f \n";
    for (size_t id = 1; id < m_xref.size(); ++id) {
        char line[40];
        // Readers find an entry by multiplying its number, so each must be exactly 20 bytes,
        // including the space before the line break. A number that was never written is listed as
        // free.
        if (m_xref[id] < 0)
            std::snprintf(line, sizeof line, "0000000000 65535 f \n");
        else
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(m_xref[id]));
        xref += line;
    }
    // Both halves of /ID are equal, as is usual for a newly created file. Path and creation time
    // determine it, so the same pair yields the same ID.
    const QByteArray fileId =
        QCryptographicHash::hash((m_path + created.toString(Qt::ISODate)).toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    xref += "trailer\n<< /Size ";
    integer(xref, static_cast<long long>(m_xref.size()));
    xref += " /Root ";
    integer(xref, m_catalogId);
    xref += " 0 R /Info ";
    integer(xref, m_infoId);
    xref += " 0 R /ID [<" + fileId.toStdString() + "> <" + fileId.toStdString() + ">] >>\nstartxref\n";
    integer(xref, xrefOffset);
    xref += "\n%%EOF\n";
    write(xref);
    // If anything above throws, this is not reached and the unfinished output is dropped with
    // m_file.
    m_file.commit();
    m_finished = true;
}

} // namespace velka::report
