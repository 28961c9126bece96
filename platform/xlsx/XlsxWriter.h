#pragma once
// A spreadsheet file writer (xlsx) that streams: cells go to the file library
// (libxlsxwriter, in its constant-memory mode) as they are written, and only the
// row being filled is held here, so a worksheet of any length takes the memory
// of one row. The rows of a worksheet are written in order (a row before the one
// being filled is refused); the cells of the row being filled may come in any
// order and be written again.
//
// Cells are addressed (column, row), both 0-based: row 0 is spreadsheet row 1.
//
// A workbook begins with the first cell written to any of its worksheets (from
// then on the worksheets' names are fixed: the file library takes them then)
// and ends with save() or discard(). Either way every worksheet is empty again
// afterwards, with its name, ready for the next workbook.
//
// save() writes through an OutputFile: a temporary beside the target that
// replaces it only when the workbook is complete and has been read back (zip
// directory, every part's checksum, each worksheet's rows), so a failed save
// leaves no partial file and keeps whatever file was there; a device or FIFO
// target gets the finished workbook written in place. Every return code of the
// file library is checked; a workbook whose writing failed part-way is never
// saved. Failures throw velka::Exception.
#include "platform/core/DateTime.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velka::xlsx {

// Column width of a column nobody widened, in characters (the file format's default).
inline constexpr double kDefaultColumnWidth = 8.43;

// The most decimals a number cell can be shown with.
inline constexpr int kMaxDecimals = 6;

// Spreadsheet serial day number of a date-time value. The two agree from
// 01/03/1900 on; the spreadsheet counts a day 29/02/1900 that never was, so
// January and February 1900 are one lower there.
double spreadsheetSerial(TDateTime value);

class XlsxWriter;

class Worksheet {
public:
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    const QString& name() const { return m_name; }
    // Throws velka::Exception once the workbook has begun.
    void setName(const QString& name);

    // Each setter throws velka::Exception for a negative column or row, for a row
    // before the one being filled, and when the file library refuses the row
    // being handed to it (which ends the workbook as failed).
    //
    // decimals: shown with that many decimals and thousands separators ("#,##0.00"),
    // clamped to kMaxDecimals; -1 in the general format. The value is kept as given.
    void setNumber(int column, int row, double value, int decimals = -1);
    void setInteger(int column, int row, qint64 value);
    // Shown as a date ("dd/mm/yyyy"), with the time when it has one.
    void setDateTime(int column, int row, TDateTime value);
    // An empty text leaves the cell empty (and empties one written before in this row).
    void setText(int column, int row, const QString& value);

    double columnWidth(int column) const;
    // Any time before the save; throws velka::Exception for a negative column.
    void setColumnWidth(int column, double width);

private:
    friend class XlsxWriter;

    // A cell of the row being filled. format: 0 general, then the writer's formats (see cpp).
    struct Cell {
        bool empty = true;
        bool text = false;
        unsigned char format = 0;
        double number = 0;
        QByteArray utf8;
    };

    Worksheet(XlsxWriter& owner, int index, QString name) : m_owner(owner), m_index(index), m_name(std::move(name)) {}
    Cell& at(int column, int row);
    // Drops the row being filled and the column widths.
    void reset();

    XlsxWriter& m_owner;
    int m_index;
    QString m_name;
    int m_row = -1;                // the row being filled, -1 before the first
    std::vector<Cell> m_cells;     // its cells by column
    int m_rowsWritten = 0;         // rows with a cell handed to the file library
    std::vector<double> m_widths;  // 0: default width
};

class XlsxWriter {
public:
    // A workbook of one empty worksheet, "Planilha1".
    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    // Throws velka::Exception for an index out of range.
    Worksheet& sheet(int index);
    const Worksheet& sheet(int index) const;
    // Appends an empty worksheet named "Planilha<n>" (a name not in use yet).
    Worksheet& addSheet();

    // Writes the workbook to fileName() (xlsx, whatever the extension), replacing
    // an existing file without asking, and ends the workbook (also when it fails).
    void save();
    void saveAs(const QString& path);
    // Ends the workbook without writing anything.
    void discard();

private:
    friend class Worksheet;
    struct Book;

    // The workbook being written, begun when there is none.
    Book& book();
    // Hands the row being filled of sheet to the file library.
    void handOver(Worksheet& sheet);
    // Drops the workbook and empties every worksheet.
    void end();

    QString m_fileName;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    std::unique_ptr<Book> m_book;
};

namespace testhooks {
// Called after each row with at least one cell has been handed to the file
// library, with the worksheet index and the row. An exception thrown there
// makes the writing fail part-way. An empty function removes the hook. Returns
// the previous one.
using RowHook = std::function<void(int sheet, int row)>;
RowHook setRowHook(RowHook hook);

// Called during a save just before the file library writes the finished
// workbook, with the path by which it opens that file (/proc/self/fd/N):
// putting a full device behind that descriptor makes the writing itself fail.
using OutputHook = std::function<void(const QString& outputPath)>;
OutputHook setOutputHook(OutputHook hook);
} // namespace testhooks

} // namespace velka::xlsx
