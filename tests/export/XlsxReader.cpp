/*
 * Reads a saved workbook back into sheets of cells, so that tests compare what the file holds.
 * Each part of the package is extracted with the unzip command and run through a streaming XML
 * parser. Relationships, shared strings and style formats are loaded first, because sheets and
 * cells refer to them by id or index; the worksheets follow in workbook order. A missing required
 * part, or broken XML in the workbook or a worksheet, throws.
 */
#include "XlsxReader.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <stdexcept>

namespace velka::xlsx::test {

namespace {

// Returns one part of the package, which unzip -p prints to standard output. An absent optional
// part gives empty data; an absent or empty required one throws.
QByteArray member(const QString& path, const QString& name, bool required = true)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    if (!unzip.waitForFinished(60000))
        throw std::runtime_error("unzip did not finish");
    const QByteArray data = unzip.readAllStandardOutput();
    if (required && (unzip.exitCode() != 0 || data.isEmpty()))
        throw std::runtime_error(QStringLiteral("%1 has no member %2").arg(path, name).toStdString());
    return data;
}

// 1-based column and row of an "A1" reference.
std::pair<int, int> parseRef(const QString& ref)
{
    // Letters are base-26 digits with A as 1: AB12 gives 1, then 1 * 26 + 2 = 28, and row 12.
    int column = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        column = column * 26 + (ref[i++].toLatin1() - 'A' + 1);
    return {column, ref.mid(i).toInt()};
}

QStringList sharedStrings(const QString& path)
{
    QStringList strings;
    // A workbook may have no shared strings part; the empty data then ends the loop at once and
    // the list stays empty.
    QXmlStreamReader xml(member(path, QStringLiteral("xl/sharedStrings.xml"), false));
    QString current;
    while (!xml.atEnd()) {
        xml.readNext();
        // One string may be split into several t runs, which are joined until its si closes. The
        // position in the list is the index that cells refer to.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            current.clear();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            current += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == QLatin1String("si"))
            strings << current;
    }
    return strings;
}

// Number format code of each cell style index.
QStringList styleFormats(const QString& path)
{
    // Entered by hand, because built-in formats need no numFmt element in the file.
    QMap<int, QString> codes{{0, QStringLiteral("General")}};
    QStringList formats;
    QXmlStreamReader xml(member(path, QStringLiteral("xl/styles.xml")));
    // Cells index the xf entries of cellXfs only; xf also occurs in cellStyleXfs, and counting
    // those would shift the indexes.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt")) {
            codes[xml.attributes().value(QLatin1String("numFmtId")).toInt()] =
                xml.attributes().value(QLatin1String("formatCode")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            formats << codes.value(id, QStringLiteral("builtin:%1").arg(id));
        }
    }
    return formats;
}

void readSheet(const QByteArray& data, const QStringList& strings, const QStringList& formats, ReadSheet& sheet)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("col")) {
            const auto a = xml.attributes();
            // min and max are 1-based and inclusive, the map keys 0-based: min 2 and max 3 set
            // keys 1 and 2.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                sheet.columnWidths[c - 1] = a.value(QLatin1String("width")).toDouble();
        } else if (xml.name() == QLatin1String("c")) {
            const auto a = xml.attributes();
            const QString ref = a.value(QLatin1String("r")).toString();
            const QString t = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            ReadCell cell;
            cell.format = formats.value(style, QStringLiteral("General"));
            QString value;
            // Collects v, or t for inline text, and passes over formulas. The atEnd test ends the
            // loop when the XML breaks off inside a cell.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")))
                    value += xml.readElementText();
            }
            if (t == QLatin1String("s")) {
                cell.text = strings.value(value.toInt());
            } else if (t == QLatin1String("inlineStr") || t == QLatin1String("str")) {
                cell.text = value;
            } else {
                // Any other t, or none, is read as a number; a cell without a value becomes 0 and
                // still counts as present.
                cell.type = ReadCell::Type::Number;
                cell.number = value.toDouble();
            }
            sheet.cells.insert(ref, cell);
            sheet.lastRow = std::max(sheet.lastRow, parseRef(ref).second);
        }
    }
    if (xml.hasError())
        throw std::runtime_error(xml.errorString().toStdString());
}

} // namespace

const ReadCell& ReadSheet::at(const QString& ref) const
{
    // Static, since a reference to it is returned. Its text stands out in a comparison, but its
    // number is 0, so has() is needed where 0 is expected.
    static const ReadCell missing{ReadCell::Type::Text, QStringLiteral("<missing>"), 0, {}};
    auto it = cells.find(ref);
    return it == cells.end() ? missing : *it;
}

QStringList ReadWorkbook::sheetNames() const
{
    QStringList names;
    for (const ReadSheet& s : sheets)
        names << s.name;
    return names;
}

QString cellRef(int column, int row)
{
    QString letters;
    // Letters have no zero digit, hence c - 1 in each step: column 27 starts as c = 28 and gives
    // B, then c = 1 gives A, so AB.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

ReadWorkbook readWorkbook(const QString& path)
{
    // Sheet names and their parts, in workbook order.
    QMap<QString, QString> targets;
    {
        QXmlStreamReader rels(member(path, QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
                targets[rels.attributes().value(QLatin1String("Id")).toString()] =
                    rels.attributes().value(QLatin1String("Target")).toString();
        }
    }
    const QStringList strings = sharedStrings(path);
    const QStringList formats = styleFormats(path);

    ReadWorkbook book;
    QXmlStreamReader xml(member(path, QStringLiteral("xl/workbook.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            ReadSheet sheet;
            sheet.name = xml.attributes().value(QLatin1String("name")).toString();
            // The sheet names its part by relationship id. Targets are taken as relative to xl/,
            // so worksheets/sheet1.xml is read from xl/worksheets/sheet1.xml.
            const QString target = targets.value(xml.attributes().value(QLatin1String("r:id")).toString());
            readSheet(member(path, QStringLiteral("xl/") + target), strings, formats, sheet);
            book.sheets << sheet;
        }
    }
    if (xml.hasError())
        throw std::runtime_error(xml.errorString().toStdString());
    return book;
}

} // namespace velka::xlsx::test
