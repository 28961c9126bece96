#pragma once
// Writes the page document to a PDF file as the pages come: each page's content
// is compressed and written at once, so memory does not grow with the page
// count. Texts stay texts: fonts are embedded as TrueType subsets with a
// Unicode map, so the file can be searched and its text extracted. Group values
// of the outline become bookmarks.
#include "platform/core/OutputFile.h"
#include "platform/report/PageDocument.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace velka::report {

class PdfWriter {
public:
    // Opens the output (see OutputFile: a temporary beside the target, or a
    // device written in place); throws velka::Exception when it cannot be written.
    explicit PdfWriter(const QString& path);
    // Without finish() the output is dropped and the earlier file stays as it was.
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void setTitle(const QString& title) { m_title = title; }
    void setCreationDate(const QDateTime& when) { m_created = when; }
    // zlib level for page contents and fonts (1 fast .. 9 small).
    void setCompressionLevel(int level) { m_level = level; }

    void writePage(const Page& page);
    // Bookmarks: the group nodes of the outline, nested by level.
    void setOutline(const std::vector<OutlineNode>& outline);
    // Writes fonts, page tree, bookmarks and the cross-reference table, then
    // puts the finished file in place of the target. Throws on any failure
    // (the system's reason in the message); the target is then untouched.
    void finish();

    int pageCount() const { return static_cast<int>(m_pageIds.size()); }

private:
    struct Font;
    struct ImageRef {
        int id = 0;
        int number = 0;
    };

    int allocate();
    void beginObject(int id);
    void write(const char* data, qsizetype size);
    void write(const std::string& text) { write(text.data(), static_cast<qsizetype>(text.size())); }
    void writeStream(int id, const std::string& dictionary, const QByteArray& data, bool compress);
    Font& fontFor(const FontTable& table, int index);
    const ImageRef& imageFor(const QImage& image);
    void writeFont(Font& font);
    void writeOutline();

    QString m_path;
    OutputFile m_file;
    qint64 m_offset = 0;
    bool m_finished = false;
    int m_level = 6;
    QString m_title;
    QDateTime m_created;
    std::vector<qint64> m_xref; // offset per object number (index 0 unused)
    int m_catalogId = 0;
    int m_pagesId = 0;
    int m_resourcesId = 0;
    int m_infoId = 0;
    std::vector<int> m_pageIds;
    std::vector<double> m_pageHeights; // points, for bookmark destinations
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<const FontFace*, Font*> m_fontByFace;
    const FontTable* m_lastTable = nullptr;
    std::vector<Font*> m_tableFonts; // fonts of m_lastTable by index
    QHash<qint64, ImageRef> m_images;
    std::vector<OutlineNode> m_outline;
};

} // namespace velka::report
