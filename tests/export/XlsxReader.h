#pragma once
// Reads back what the tests wrote: unpacks an xlsx file with `unzip` and parses
// its workbook, styles and worksheet XML. Only what the export writes is read:
// sheet names, column widths, and per cell its type, value and number format.
#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QStrings in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace velka::xlsx::test {

struct ReadCell {
    enum class Type { Number, Text };
    Type type = Type::Text;
    QString text;      // text cells
    double number = 0; // number cells
    QString format;    // number format code ("General" when none)
};

struct ReadSheet {
    QString name;
    QMap<QString, ReadCell> cells;   // by reference, "A1"
    QMap<int, double> columnWidths;  // 0-based column -> width
    int lastRow = 0;                 // 1-based number of the last row with a cell (0: none)

    bool has(const QString& ref) const { return cells.contains(ref); }
    const ReadCell& at(const QString& ref) const;
};

struct ReadWorkbook {
    QList<ReadSheet> sheets;
    QStringList sheetNames() const;
};

// Throws std::runtime_error when the file cannot be read as a workbook.
ReadWorkbook readWorkbook(const QString& path);

// "A1" style reference of 0-based (column, row).
QString cellRef(int column, int row);

} // namespace velka::xlsx::test
