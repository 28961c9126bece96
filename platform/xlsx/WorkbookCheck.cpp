#include "platform/xlsx/WorkbookCheck.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velka::xlsx {

namespace {

[[noreturn]] void broken(const QString& path, const QString& what)
{
    throw Exception(QStringLiteral("Cannot write file \"%1\". The written workbook is incomplete: %2")
                        .arg(displayPath(path), what));
}

quint32 le32(const QByteArray& data, qint64 at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(data.at(at + i));
    return v;
}

quint16 le16(const QByteArray& data, qint64 at)
{
    return static_cast<quint16>(static_cast<unsigned char>(data.at(at))
                                | (static_cast<unsigned char>(data.at(at + 1)) << 8));
}

QByteArray readAll(int fd, const QString& path)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        broken(path, systemErrorText(errno));
    QByteArray data(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + done, static_cast<size_t>(data.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            broken(path, n < 0 ? systemErrorText(errno) : QStringLiteral("short file"));
        done += n;
    }
    return data;
}

QByteArray inflateRaw(const QByteArray& compressed, qsizetype size, const QString& path, const QString& name)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        broken(path, QStringLiteral("cannot inflate %1").arg(name));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const auto produced = static_cast<qsizetype>(z.total_out);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != size)
        broken(path, QStringLiteral("part %1 does not inflate").arg(name));
    return out;
}

// Rows of a worksheet part; throws when its XML is not well formed.
int worksheetRows(const QByteArray& xml, const QString& path, const QString& name)
{
    QXmlStreamReader reader(xml);
    int rows = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("row"))
            ++rows;
    }
    if (reader.hasError())
        broken(path, QStringLiteral("part %1: %2").arg(name, reader.errorString()));
    return rows;
}

} // namespace

void checkWorkbookFile(int fd, const std::vector<int>& rowsPerSheet, const QString& path)
{
    const QByteArray data = readAll(fd, path);
    // End of central directory: 22 bytes plus a comment of up to 65535.
    qint64 eocd = -1;
    for (qint64 at = data.size() - 22; at >= 0 && at >= data.size() - 22 - 65535; --at) {
        if (le32(data, at) == 0x06054b50) {
            eocd = at;
            break;
        }
    }
    if (eocd < 0)
        broken(path, QStringLiteral("no zip directory"));
    const int entries = le16(data, eocd + 10);
    const qint64 cdSize = le32(data, eocd + 12);
    const qint64 cdOffset = le32(data, eocd + 16);
    if (cdOffset + cdSize > eocd)
        broken(path, QStringLiteral("zip directory out of range"));

    static const QRegularExpression sheetPart(QStringLiteral("^xl/worksheets/sheet(\\d+)\\.xml$"));
    std::vector<int> found(rowsPerSheet.size(), -1);
    qint64 at = cdOffset;
    for (int e = 0; e < entries; ++e) {
        if (at + 46 > eocd || le32(data, at) != 0x02014b50)
            broken(path, QStringLiteral("zip directory entry %1 unreadable").arg(e));
        const int method = le16(data, at + 10);
        const quint32 crc = le32(data, at + 16);
        const qint64 csize = le32(data, at + 20);
        const qint64 usize = le32(data, at + 24);
        const int nameLen = le16(data, at + 28);
        const int extraLen = le16(data, at + 30);
        const int commentLen = le16(data, at + 32);
        const qint64 local = le32(data, at + 42);
        const QString name = QString::fromUtf8(data.mid(at + 46, nameLen));
        at += 46 + nameLen + extraLen + commentLen;

        if (local + 30 > cdOffset || le32(data, local) != 0x04034b50)
            broken(path, QStringLiteral("part %1 has no local header").arg(name));
        const qint64 start = local + 30 + le16(data, local + 26) + le16(data, local + 28);
        if (start + csize > cdOffset)
            broken(path, QStringLiteral("part %1 out of range").arg(name));
        const QByteArray stored = data.mid(start, csize);
        QByteArray content;
        if (method == 0)
            content = stored;
        else if (method == 8)
            content = inflateRaw(stored, usize, path, name);
        else
            broken(path, QStringLiteral("part %1 has an unknown method").arg(name));
        if (content.size() != usize
            || crc32(0, reinterpret_cast<const Bytef*>(content.constData()), static_cast<uInt>(content.size())) != crc)
            broken(path, QStringLiteral("part %1 fails its checksum").arg(name));

        if (const auto m = sheetPart.match(name); m.hasMatch()) {
            const size_t index = m.captured(1).toULong() - 1;
            if (index < found.size())
                found[index] = worksheetRows(content, path, name);
        }
    }
    for (size_t i = 0; i < rowsPerSheet.size(); ++i) {
        if (found[i] != rowsPerSheet[i])
            broken(path, QStringLiteral("worksheet %1 holds %2 of %3 rows").arg(i + 1).arg(found[i]).arg(rowsPerSheet[i]));
    }
}

} // namespace velka::xlsx
