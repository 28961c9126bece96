/*
 * Checks that a written xlsx file is whole by reading it back through its descriptor.
 * checkWorkbookFile finds the zip directory near the end of the file, walks its entries and sends
 * each part through readPart, which inflates and checksums it piece by piece. Worksheet parts are
 * also fed to a WorksheetRowScanner, a small state machine whose row counts are compared with the
 * caller's once the directory has been walked. A mismatch leaves through broken, which throws, so
 * a normal return means that the checks passed.
 */
#include "platform/xlsx/WorkbookCheck.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QByteArray>
#include <QRegularExpression>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace velka::xlsx {

namespace {

// Bytes read from the file, and inflated, at a time.
constexpr qint64 kPiece = 256 * 1024;

[[noreturn]] void broken(const QString& path, const QString& what)
{
    throw Exception(QStringLiteral("Cannot write file \"%1\". The written workbook is incomplete: %2")
                        .arg(displayPath(path), what));
}

quint32 le32(const char* at)
{
    // Building the value from the last byte down gives the same result on any host byte order: 50
    // 4b 05 06 becomes 0x06054b50. The unsigned char cast stops bytes from 0x80 up from being
    // sign-extended into the higher bits.
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(at[i]);
    return v;
}

quint16 le16(const char* at)
{
    return static_cast<quint16>(static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8));
}

// Reads exactly size bytes at offset; a short read means the file is shorter than its directory says.
void readAt(int fd, qint64 offset, char* into, qint64 size, const QString& path)
{
    // pread may return fewer bytes than asked, hence the loop. A call interrupted by a signal is
    // repeated; a return of 0 means end of file.
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, into + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            broken(path, n < 0 ? systemErrorText(errno) : QStringLiteral("short file"));
        done += n;
    }
}

// Owns the zlib stream, so that inflateEnd also runs when broken throws in the middle of a part.
struct Inflater {
    z_stream z{};
    bool open = false;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    // Negative window bits select raw deflate data without a zlib header, which is how zip stores
    // it.
    Inflater() { open = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~Inflater()
    {
        if (open)
            inflateEnd(&z);
    }
};

// One part of the zip as its directory describes it.
struct Part {
    QString name;
    int method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 start = 0; // of its stored bytes
};

// Reads a part's stored bytes piece by piece, inflates them when compressed,
// and checks their size and checksum; each piece of content goes to consume.
template <typename Consume>
void readPart(int fd, const Part& part, char* in, char* out, const QString& path, Consume&& consume)
{
    uLong crc = crc32(0, nullptr, 0);
    qint64 produced = 0;
    const auto take = [&](const char* data, qint64 n) {
        produced += n;
        // Tested for each piece, so a part that inflates to more than its recorded size stops here
        // rather than at the end of its stream.
        if (produced > part.size)
            broken(path, QStringLiteral("part %1 fails its checksum").arg(part.name));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
        consume(data, static_cast<size_t>(n));
    };
    if (part.method == 0) {
        for (qint64 offset = 0; offset < part.compressedSize;) {
            const qint64 n = std::min(kPiece, part.compressedSize - offset);
            readAt(fd, part.start + offset, in, n, path);
            take(in, n);
            offset += n;
        }
    } else if (part.method == 8) {
        Inflater inflater;
        if (!inflater.open)
            broken(path, QStringLiteral("cannot inflate %1").arg(part.name));
        z_stream& z = inflater.z;
        int rc = Z_OK;
        for (qint64 offset = 0; offset < part.compressedSize && rc != Z_STREAM_END;) {
            const qint64 n = std::min(kPiece, part.compressedSize - offset);
            readAt(fd, part.start + offset, in, n, path);
            offset += n;
            z.next_in = reinterpret_cast<Bytef*>(in);
            z.avail_in = static_cast<uInt>(n);
            // Goes round until the input piece is used up and the output buffer was not filled. A
            // full buffer may mean that more output is pending even with no input left; if nothing
            // was pending, inflate answers Z_BUF_ERROR, which is therefore no failure here.
            do {
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = static_cast<uInt>(kPiece);
                rc = inflate(&z, Z_NO_FLUSH);
                if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                    broken(path, QStringLiteral("part %1 does not inflate").arg(part.name));
                take(out, kPiece - static_cast<qint64>(z.avail_out));
            } while (rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
            // The stream must end exactly at the part's last compressed byte; anything after its
            // end is refused.
            if (rc == Z_STREAM_END && (z.avail_in > 0 || offset < part.compressedSize))
                broken(path, QStringLiteral("part %1 does not inflate").arg(part.name));
        }
        // Catches a stream that is cut short, and a compressed part of size 0, for which the loop
        // never runs and rc stays Z_OK.
        if (rc != Z_STREAM_END)
            broken(path, QStringLiteral("part %1 does not inflate").arg(part.name));
    } else {
        broken(path, QStringLiteral("part %1 has an unknown method").arg(part.name));
    }
    // Too much content was stopped in take; too little shows up here.
    if (produced != part.size || crc != part.crc)
        broken(path, QStringLiteral("part %1 fails its checksum").arg(part.name));
}

} // namespace

void WorksheetRowScanner::endTag(bool selfClosing)
{
    // A self-closing row counts at once, an opened one at its end tag. Nothing clears m_broken, so
    // one wrongly nested row condemns the whole part.
    if (m_kind == Kind::RowStart) {
        if (m_inRow)
            m_broken = true;
        else if (selfClosing)
            ++m_rows;
        else
            m_inRow = true;
    } else if (m_kind == Kind::RowEnd) {
        if (!m_inRow)
            m_broken = true;
        m_inRow = false;
        ++m_rows;
    }
    m_state = State::Text;
}

void WorksheetRowScanner::feed(const char* data, size_t size)
{
    // The state between calls lives in the members. For the pieces "<ro" and "w r=", the first
    // leaves "ro" in m_name, the second adds "w", and the space ends the name as "row".
    const char* p = data;
    const char* const end = data + size;
    while (p < end) {
        switch (m_state) {
        case State::Text: {
            const auto* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            if (!lt)
                return;
            p = lt + 1;
            m_state = State::Name;
            m_nameLength = 0;
            break;
        }
        case State::Name: {
            const char c = *p;
            // A slash ends a name only after its first byte: "</row>" yields "/row", while
            // "<row/>" yields "row" and leaves the slash for the Tag state.
            const bool delimiter =
                c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || (c == '/' && m_nameLength > 0);
            // At most four bytes are kept, just enough for "/row"; a fifth makes the tag Other.
            if (!delimiter && m_nameLength < static_cast<int>(sizeof m_name) - 1) {
                m_name[m_nameLength++] = c;
                m_last = c;
                ++p;
                break;
            }
            if (!delimiter) {
                m_kind = Kind::Other; // longer than any name looked for
            } else {
                const std::string_view name(m_name, static_cast<size_t>(m_nameLength));
                m_kind = name == "row" ? Kind::RowStart : name == "/row" ? Kind::RowEnd : Kind::Other;
            }
            m_state = State::Tag; // the delimiter is read with the rest of the tag
            break;
        }
        case State::Tag: {
            const auto* gt = static_cast<const char*>(std::memchr(p, '>', static_cast<size_t>(end - p)));
            if (!gt) {
                m_last = end[-1];
                return;
            }
            // When '>' opens a piece, the byte before it came with an earlier call and is in
            // m_last.
            const char before = gt > p ? gt[-1] : m_last;
            p = gt + 1;
            endTag(before == '/');
            break;
        }
        }
    }
}

void checkWorkbookFile(int fd, const std::vector<int>& rowsPerSheet, const QString& path)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        broken(path, systemErrorText(errno));
    const qint64 fileSize = st.st_size;

    // End of central directory: 22 bytes plus a comment of up to 65535.
    const qint64 tailSize = std::min<qint64>(fileSize, 22 + 65535);
    QByteArray tail(tailSize, Qt::Uninitialized);
    readAt(fd, fileSize - tailSize, tail.data(), tailSize, path);
    qint64 eocd = -1; // in tail
    // Searching backwards makes the last signature win. A file under 22 bytes starts below 0,
    // skips the loop and is reported as having no directory.
    for (qint64 at = tailSize - 22; at >= 0; --at) {
        if (le32(tail.constData() + at) == 0x06054b50) {
            eocd = at;
            break;
        }
    }
    if (eocd < 0)
        broken(path, QStringLiteral("no zip directory"));
    const char* end = tail.constData() + eocd;
    const int entries = le16(end + 10);
    const qint64 cdSize = le32(end + 12);
    const qint64 cdOffset = le32(end + 16);
    // The right side is the end record's position in the file. For 100000 bytes without a comment,
    // the tail starts at 34443 and eocd is 65535, giving 99978. The sums are 64-bit, so two large
    // 32-bit fields cannot wrap.
    if (cdOffset + cdSize > fileSize - tailSize + eocd)
        broken(path, QStringLiteral("zip directory out of range"));
    QByteArray directory(cdSize, Qt::Uninitialized);
    readAt(fd, cdOffset, directory.data(), cdSize, path);

    const auto in = std::make_unique<char[]>(kPiece);
    const auto out = std::make_unique<char[]>(kPiece);
    static const QRegularExpression sheetPart(QStringLiteral("^xl/worksheets/sheet(\\d+)\\.xml$"));
    // -1 marks a worksheet whose part was not met, which differs even from an expected count of 0.
    std::vector<int> found(rowsPerSheet.size(), -1);
    qint64 at = 0;
    for (int e = 0; e < entries; ++e) {
        if (at + 46 > cdSize || le32(directory.constData() + at) != 0x02014b50)
            broken(path, QStringLiteral("zip directory entry %1 unreadable").arg(e));
        const char* entry = directory.constData() + at;
        Part part;
        part.method = le16(entry + 10);
        part.crc = le32(entry + 16);
        part.compressedSize = le32(entry + 20);
        part.size = le32(entry + 24);
        const int nameLen = le16(entry + 28);
        const int extraLen = le16(entry + 30);
        const int commentLen = le16(entry + 32);
        const qint64 local = le32(entry + 42);
        if (at + 46 + nameLen > cdSize)
            broken(path, QStringLiteral("zip directory entry %1 unreadable").arg(e));
        part.name = QString::fromUtf8(entry + 46, nameLen);
        // The extra field and comment are skipped unread; the test at the top of the loop catches
        // a step past the directory's end.
        at += 46 + nameLen + extraLen + commentLen;

        char header[30];
        if (local + 30 > cdOffset)
            broken(path, QStringLiteral("part %1 has no local header").arg(part.name));
        readAt(fd, local, header, 30, path);
        if (le32(header) != 0x04034b50)
            broken(path, QStringLiteral("part %1 has no local header").arg(part.name));
        // The lengths come from the local header, because its extra field may differ from the
        // directory's. A header at 0 with a 19-byte name and no extra field puts the content at
        // 49.
        part.start = local + 30 + le16(header + 26) + le16(header + 28);
        if (part.start + part.compressedSize > cdOffset)
            broken(path, QStringLiteral("part %1 out of range").arg(part.name));

        const auto m = sheetPart.match(part.name);
        // sheet1.xml gives index 0. Another kind of part gets found.size(), and sheet0.xml wraps
        // to a huge value; both fail the next test, so such parts are checked for size and
        // checksum only.
        const size_t index = m.hasMatch() ? m.captured(1).toULong() - 1 : found.size();
        if (index < found.size()) {
            WorksheetRowScanner scanner;
            readPart(fd, part, in.get(), out.get(), path, [&](const char* data, size_t n) { scanner.feed(data, n); });
            if (!scanner.complete())
                broken(path, QStringLiteral("part %1 ends inside a row").arg(part.name));
            found[index] = scanner.rows();
        } else {
            readPart(fd, part, in.get(), out.get(), path, [](const char*, size_t) {});
        }
    }
    for (size_t i = 0; i < rowsPerSheet.size(); ++i) {
        if (found[i] != rowsPerSheet[i])
            broken(path, QStringLiteral("worksheet %1 holds %2 of %3 rows").arg(i + 1).arg(found[i]).arg(rowsPerSheet[i]));
    }
}

} // namespace velka::xlsx
