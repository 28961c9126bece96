#pragma once
// A spreadsheet file writer (xlsx). The workbook lives in memory, sheet by sheet
// and cell by cell, and is written in one go by save(): the file library we use
// (libxlsxwriter) produces a whole workbook at close and cannot reopen one, so
// the content stays here and a writer can be saved again after more changes.
//
// Cells are addressed (column, row), both 0-based: row 0 is spreadsheet row 1.
//
// save() writes through an OutputFile: a temporary beside the target that
// replaces it only when the workbook is complete and has been read back (zip
// directory, every part's checksum, each worksheet's rows), so a failed save
// leaves no partial file and keeps whatever file was there; a device or FIFO
// target gets the finished workbook written in place. Every return code of the
// file library is checked. Failures throw velka::Exception.
#include "platform/core/DateTime.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velka::xlsx {

// Column width of a column nobody widened, in characters (the file format's default).
inline constexpr double kDefaultColumnWidth = 8.43;

// The most decimals a number cell can be shown with.
inline constexpr int kMaxDecimals = 6;

struct Cell {
    enum class Kind : unsigned char { Empty, Number, Text, Date, DateTime };
    Kind kind = Kind::Empty;
    double number = 0; // numbers, and dates as spreadsheet serial day numbers
    int decimals = -1; // a number shown with this many decimals (0 to kMaxDecimals); -1: as it is
    QString text;
};

// Spreadsheet serial day number of a date-time value. The two agree from
// 01/03/1900 on; the spreadsheet counts a day 29/02/1900 that never was, so
// January and February 1900 are one lower there.
double spreadsheetSerial(TDateTime value);

class Worksheet {
public:
    explicit Worksheet(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Drops every cell and column width.
    void clear();

    // decimals: shown with that many decimals and thousands separators ("#,##0.00"),
    // clamped to kMaxDecimals; -1 in the general format. The value is kept as given.
    void setNumber(int column, int row, double value, int decimals = -1);
    void setInteger(int column, int row, qint64 value);
    // Shown as a date ("dd/mm/yyyy"), with the time when it has one.
    void setDateTime(int column, int row, TDateTime value);
    // An empty text leaves the cell empty.
    void setText(int column, int row, const QString& value);

    // The cell at (column, row); an empty cell outside the written area.
    const Cell& cell(int column, int row) const;
    // Rows up to the last one written (empty rows in between count).
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount(int row) const;

    double columnWidth(int column) const;
    void setColumnWidth(int column, double width);
    const std::vector<double>& columnWidths() const { return m_widths; }

private:
    Cell& at(int column, int row);

    QString m_name;
    std::vector<std::vector<Cell>> m_rows;
    std::vector<double> m_widths; // 0: default width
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
    // an existing file without asking.
    void save() const;
    void saveAs(const QString& path) const;

private:
    QString m_fileName;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
};

namespace testhooks {
// Called after each row has been handed to the file library during a save, with
// the worksheet index, the row and the path by which the file library opens the
// file it writes when the workbook is complete (/proc/self/fd/N of the unnamed
// temporary). An exception thrown there makes the save fail part-way; putting a
// full device behind that descriptor makes the writing itself fail. An empty function removes the hook. Returns the previous one.
using RowHook = std::function<void(int sheet, int row, const QString& outputPath)>;
RowHook setRowHook(RowHook hook);
} // namespace testhooks

} // namespace velka::xlsx
