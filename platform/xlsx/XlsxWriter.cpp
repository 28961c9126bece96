/*
 * Streams worksheet rows into an xlsx file through libxlsxwriter and checks the result before it
 * reaches its target. A Worksheet holds one pending row; touching a later row hands the pending
 * one to the writer, which opens the library's workbook on demand. saveAs flushes the last rows,
 * sets column widths, closes the workbook and has it read back. Rows must therefore ascend within
 * a worksheet, and names must be settled before the first cell. A save, successful or not, and a
 * discard both drop the workbook but keep the worksheets.
 */
#include "platform/xlsx/XlsxWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/xlsx/WorkbookCheck.h"

#include <QDir>

#include <xlsxwriter.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>

namespace velka::xlsx {

namespace {

testhooks::RowHook& rowHook()
{
    // One hook for the whole process, created on first use. It is empty until set, so it is tested
    // before each call.
    static testhooks::RowHook hook;
    return hook;
}

testhooks::OutputHook& outputHook()
{
    static testhooks::OutputHook hook;
    return hook;
}

// Cell formats by Worksheet::Cell::format: 0 the general format (none).
constexpr unsigned char kDateFormat = 1;
constexpr unsigned char kDateTimeFormat = 2;
constexpr unsigned char kFirstDecimalFormat = 3; // "#,##0", then "#,##0.0", ... up to kMaxDecimals
// The highest index is kFirstDecimalFormat + kMaxDecimals, hence the extra one. Two decimals map
// to index 3 + 2 = 5, "#,##0.00".
constexpr size_t kFormatCount = kFirstDecimalFormat + kMaxDecimals + 1;

[[noreturn]] void failWrite(const QString& path, const QString& reason)
{
    throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(displayPath(path), reason));
}

// The first failed write of the library's own files, seen through errno (it
// does not report them): a full disk, a file size limit, an I/O error.
void noteWriteError(int& first)
{
    // Only these errors count, because errno may be left over from a call whose failure did no
    // harm. The first one noted is kept.
    if (first == 0 && (errno == ENOSPC || errno == EFBIG || errno == EIO || errno == EDQUOT))
        first = errno;
}

// A descriptor closed with its owner.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// A workbook of the library that was never closed (closing frees it).
struct WorkbookHandle {
    lxw_workbook* workbook = nullptr;
    WorkbookHandle() = default;
    WorkbookHandle(const WorkbookHandle&) = delete;
    WorkbookHandle& operator=(const WorkbookHandle&) = delete;
    ~WorkbookHandle()
    {
        if (workbook)
            lxw_workbook_free(workbook);
    }
};

} // namespace

// The file library's workbook between its first cell and its save. The library
// opens the file it writes by name, and only when the workbook is closed; the
// name it is given at the start is /proc/self/fd/N of a descriptor held here
// (on /dev/null until then), which the save points at the file being written.
struct XlsxWriter::Book {
    // Declared before handle and so destroyed after it: the descriptor behind the workbook's file
    // name outlives the workbook.
    Descriptor output;
    WorkbookHandle handle;
    // Slot 0 stays null, which the library takes as no format.
    std::array<lxw_format*, kFormatCount> formats{};
    // Owned by the workbook. Positions match Worksheet::m_index, since worksheets are added here
    // in the same order as in the writer.
    std::vector<lxw_worksheet*> sheets;
    int writeError = 0;   // see noteWriteError
    bool failed = false;  // a row was not handed over whole

    Book(const std::vector<std::unique_ptr<Worksheet>>& worksheets, const QString& path)
    {
        output.fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (output.fd < 0)
            failWrite(path, systemErrorText(errno));
        // The library's scratch files go to the system's temporary folder: it
        // names them before it unlinks them, and a run killed in between must
        // leave nothing in the target's folder.
        QByteArray tempFolder = toNativePath(QDir::tempPath());
        lxw_workbook_options options{};
        // In this mode the library keeps only the current row in memory and writes out earlier
        // ones, so a finished row cannot be revisited. Worksheet::at enforces that order.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tempFolder.data();
        handle.workbook = workbook_new_opt(outputPath().constData(), &options);
        if (!handle.workbook)
            failWrite(path, QStringLiteral("Out of memory."));
        for (size_t f = 1; f < kFormatCount; ++f) {
            formats[f] = workbook_add_format(handle.workbook);
            if (!formats[f])
                failWrite(path, QStringLiteral("Out of memory."));
            QByteArray pattern;
            if (f == kDateFormat)
                pattern = "dd/mm/yyyy";
            else if (f == kDateTimeFormat)
                pattern = "dd/mm/yyyy hh:mm:ss";
            else if (const auto d = static_cast<int>(f - kFirstDecimalFormat); d == 0)
                pattern = "#,##0";
            else
                pattern = "#,##0." + QByteArray(d, '0');
            format_set_num_format(formats[f], pattern.constData());
        }
        for (const auto& sheet : worksheets)
            addSheet(sheet->name(), path);
    }

    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    QByteArray outputPath() const { return "/proc/self/fd/" + QByteArray::number(output.fd); }

    void addSheet(const QString& name, const QString& path)
    {
        lxw_worksheet* ws = workbook_add_worksheet(handle.workbook, name.toUtf8().constData());
        if (!ws)
            failWrite(path, QStringLiteral("Invalid worksheet name \"%1\".").arg(name));
        sheets.push_back(ws);
    }

    // Hands the cells of one row to the library. Throws on the library's error.
    void writeRow(int sheetIndex, int row, const std::vector<Worksheet::Cell>& cells, const QString& path)
    {
        lxw_worksheet* ws = sheets[static_cast<size_t>(sheetIndex)];
        const auto r = static_cast<lxw_row_t>(row);
        // Successful calls do not reset errno, so without this an older error could be taken for a
        // failed write of this row.
        errno = 0;
        for (size_t c = 0; c < cells.size(); ++c) {
            const Worksheet::Cell& cell = cells[c];
            if (cell.empty)
                continue;
            const auto col = static_cast<lxw_col_t>(c);
            const lxw_error error = cell.text ? worksheet_write_string(ws, r, col, cell.utf8.constData(), nullptr)
                                              : worksheet_write_number(ws, r, col, cell.number, formats[cell.format]);
            if (error != LXW_NO_ERROR)
                failWrite(path, QString::fromUtf8(lxw_strerror(error)));
        }
        noteWriteError(writeError);
    }

    // Writes the finished workbook to the file open on fd. Throws on failure.
    void close(int fd, const QString& path)
    {
        if (writeError != 0) // a worksheet's part is incomplete already
            failWrite(path, systemErrorText(writeError));
        // Replaces what the descriptor refers to but keeps its number, so the name given to the
        // library now leads to the real file. dup3 sets close-on-exec in the same step.
        if (::dup3(fd, output.fd, O_CLOEXEC) < 0)
            failWrite(path, systemErrorText(errno));
        if (outputHook())
            outputHook()(QString::fromLatin1(outputPath()));
        // The library reports a failed write of the file without the system's reason.
        errno = 0;
        lxw_workbook* closing = handle.workbook;
        // Given up before the call, because workbook_close frees the workbook even when it fails;
        // otherwise the destructor would free it again.
        handle.workbook = nullptr;
        const lxw_error closed = workbook_close(closing);
        if (closed != LXW_NO_ERROR) {
            // Saved first, since building the message may change errno.
            const int error = errno;
            QString reason = QString::fromUtf8(lxw_strerror(closed));
            if (error != 0)
                reason += QStringLiteral(" (%1)").arg(systemErrorText(error));
            failWrite(path, reason);
        }
        // An error noted here does not fail the save by itself; check adds it to its message if
        // the file proves incomplete.
        noteWriteError(writeError);
    }

    // Reads the finished workbook back; a failure names the system's last reason when there is one.
    void check(int fd, const std::vector<int>& rows, const QString& path) const
    {
        try {
            checkWorkbookFile(fd, rows, path);
        } catch (const Exception& e) {
            if (writeError == 0)
                throw;
            throw Exception(QStringLiteral("%1 (%2)").arg(e.message(), systemErrorText(writeError)));
        }
    }
};

double spreadsheetSerial(TDateTime value)
{
    // Values from 1 up to, but not including, 61 move down by one: 60.5 becomes 59.5, while 61
    // stays 61. No result falls on day 60, which the 1900 date system assigns to a 29 February
    // 1900 that never existed.
    return value >= 1 && value < 61 ? value - 1 : value;
}

// --- Worksheet ---

void Worksheet::setName(const QString& name)
{
    // The Book's constructor has passed the names to the library, so a later change would not
    // reach the file.
    if (m_owner.m_book)
        throw Exception(QStringLiteral("Worksheet \"%1\" cannot be renamed once the workbook has begun").arg(m_name));
    m_name = name;
}

void Worksheet::reset()
{
    // -1 means that no row is pending, which lets the next export start again at row 0.
    m_row = -1;
    m_cells.clear();
    m_rowsWritten = 0;
    m_widths.clear();
}

Worksheet::Cell& Worksheet::at(int column, int row)
{
    // The reference returned is good only until the next call, which may grow m_cells or move on
    // to another row.
    if (column < 0 || row < 0)
        throw Exception(QStringLiteral("Invalid cell (%1, %2)").arg(column).arg(row));
    if (row != m_row) {
        if (row < m_row)
            throw Exception(QStringLiteral("Row %1 of worksheet \"%2\" comes after row %3: rows are written in order")
                                .arg(row)
                                .arg(m_name)
                                .arg(m_row));
        // Must run before m_row changes, because the pending cells are written under the old
        // number. On a fresh worksheet nothing is pending and the call only makes sure that the
        // workbook exists.
        m_owner.handOver(*this);
        m_row = row;
    }
    if (static_cast<size_t>(column) >= m_cells.size())
        m_cells.resize(static_cast<size_t>(column) + 1);
    return m_cells[static_cast<size_t>(column)];
}

void Worksheet::setNumber(int column, int row, double value, int decimals)
{
    Cell& cell = at(column, row);
    cell.empty = false;
    cell.text = false;
    cell.number = value;
    // Negative decimals select the general format; larger counts are capped at the last format
    // built.
    cell.format = decimals < 0 ? 0 : static_cast<unsigned char>(kFirstDecimalFormat + std::min(decimals, kMaxDecimals));
}

void Worksheet::setInteger(int column, int row, qint64 value)
{
    // Number cells hold doubles, so an integer beyond 2^53 in magnitude may be rounded.
    setNumber(column, row, static_cast<double>(value));
}

void Worksheet::setDateTime(int column, int row, TDateTime value)
{
    Cell& cell = at(column, row);
    cell.empty = false;
    cell.text = false;
    cell.number = spreadsheetSerial(value);
    // A whole number of days is midnight and shows as a date alone: 45000 gets the date format,
    // 45000.5 the date-time one.
    cell.format = value == std::floor(value) ? kDateFormat : kDateTimeFormat;
}

void Worksheet::setText(int column, int row, const QString& value)
{
    Cell& cell = at(column, row);
    // Empty text leaves the cell empty, so a row of nothing but empty texts is neither written nor
    // counted.
    cell.empty = value.isEmpty();
    cell.text = true;
    cell.format = 0;
    cell.utf8 = value.toUtf8();
}

double Worksheet::columnWidth(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= m_widths.size() || m_widths[static_cast<size_t>(column)] <= 0)
        return kDefaultColumnWidth;
    return m_widths[static_cast<size_t>(column)];
}

void Worksheet::setColumnWidth(int column, double width)
{
    if (column < 0)
        throw Exception(QStringLiteral("Invalid column %1").arg(column));
    // Columns skipped over get 0, which columnWidth and saveAs treat as not set. Setting column 3
    // first leaves 0 to 2 at the default.
    if (static_cast<size_t>(column) >= m_widths.size())
        m_widths.resize(static_cast<size_t>(column) + 1, 0.0);
    m_widths[static_cast<size_t>(column)] = width;
}

// --- XlsxWriter ---

XlsxWriter::XlsxWriter()
{
    // Gives the workbook its first worksheet, so sheet(0) is valid from the start.
    m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(*this, 0, QStringLiteral("Planilha1"))));
}

// Defined where Book is complete, which destroying m_book requires.
XlsxWriter::~XlsxWriter() = default;

Worksheet& XlsxWriter::sheet(int index)
{
    return const_cast<Worksheet&>(static_cast<const XlsxWriter&>(*this).sheet(index));
}

const Worksheet& XlsxWriter::sheet(int index) const
{
    if (index < 0 || index >= sheetCount())
        throw Exception(QStringLiteral("Worksheet index %1 out of range").arg(index));
    return *m_sheets[static_cast<size_t>(index)];
}

Worksheet& XlsxWriter::addSheet()
{
    // Case is ignored because spreadsheet programs treat names that differ only in case as
    // duplicates. With "Planilha1" and a worksheet renamed "planilha3", n starts at 3, is found in
    // use, and the new name is "Planilha4".
    const auto inUse = [this](const QString& name) {
        for (const auto& s : m_sheets)
            if (s->name().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    int n = sheetCount() + 1;
    QString name = QStringLiteral("Planilha%1").arg(n);
    while (inUse(name))
        name = QStringLiteral("Planilha%1").arg(++n);
    // The library goes first: if it refuses the name, the exception leaves m_sheets unchanged and
    // the indexes of both lists stay aligned.
    if (m_book)
        m_book->addSheet(name, m_fileName);
    m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(*this, sheetCount(), name)));
    return *m_sheets.back();
}

XlsxWriter::Book& XlsxWriter::book()
{
    if (!m_book)
        m_book = std::make_unique<Book>(m_sheets, m_fileName);
    return *m_book;
}

void XlsxWriter::handOver(Worksheet& sheet)
{
    Book& b = book();
    if (b.failed)
        throw Exception(QStringLiteral("Cannot write file \"%1\". An earlier row was not written.").arg(displayPath(m_fileName)));
    if (sheet.m_row < 0)
        return;
    std::vector<Worksheet::Cell>& cells = sheet.m_cells;
    // The count kept below must equal the rows that checkWorkbookFile finds, so a row without any
    // filled cell is left out of both the file and the count.
    const bool hasCell = std::any_of(cells.begin(), cells.end(), [](const Worksheet::Cell& c) { return !c.empty; });
    if (hasCell) {
        // An exception from writeRow or the hook leaves this set, and each later handOver then
        // throws until end drops the book. A file with a partial row therefore cannot be saved.
        b.failed = true; // until the row is in
        b.writeRow(sheet.m_index, sheet.m_row, cells, m_fileName);
        ++sheet.m_rowsWritten;
        if (rowHook())
            rowHook()(sheet.m_index, sheet.m_row);
        b.failed = false;
    }
    // The slots are reused for the next row. Without this, a column that the next row does not set
    // would repeat this row's value.
    for (Worksheet::Cell& c : cells)
        c.empty = true;
}

void XlsxWriter::end()
{
    // Frees a workbook that was never closed. The worksheets and their names stay, so the writer
    // can take another export.
    m_book.reset();
    for (const auto& sheet : m_sheets)
        sheet->reset();
}

void XlsxWriter::discard()
{
    end();
}

void XlsxWriter::save()
{
    saveAs(m_fileName);
}

void XlsxWriter::saveAs(const QString& path)
{
    // Ends the export on every way out, exceptions included. Being declared first, it runs last,
    // so the book stays valid for everything below.
    struct EndOnExit {
        XlsxWriter& writer;
        ~EndOnExit() { writer.end(); }
    } endOnExit{*this};
    if (path.isEmpty())
        throw Exception(QStringLiteral("Cannot create file \"\". No file name."));
    // A save without any cells creates the workbook here and yields a file with empty worksheets.
    Book& b = book();
    std::vector<int> rows;
    for (const auto& sheet : m_sheets) {
        // A worksheet's last row has no later row to push it out, so it is handed over here,
        // before the count is read.
        handOver(*sheet);
        // Widths may change until the last row is written, so they are passed on only now.
        for (size_t c = 0; c < sheet->m_widths.size(); ++c) {
            if (sheet->m_widths[c] > 0) {
                const auto col = static_cast<lxw_col_t>(c);
                const lxw_error error = worksheet_set_column(b.sheets[static_cast<size_t>(sheet->m_index)], col, col,
                                                             sheet->m_widths[c], nullptr);
                if (error != LXW_NO_ERROR)
                    failWrite(path, QString::fromUtf8(lxw_strerror(error)));
            }
        }
        rows.push_back(sheet->m_rowsWritten);
    }
    OutputFile output(path);
    if (output.kind() == OutputFile::Kind::Replace) {
        b.close(output.fd(), path);
        // Passed into commit rather than run after it, so that a failed check can keep the file
        // from replacing the target.
        output.commit([&](int fd) { b.check(fd, rows, path); });
        return;
    }
    // A device or a FIFO: the workbook is made and checked in a scratch file
    // (never put in place), then copied to the target.
    OutputFile scratch(QDir::temp().filePath(QStringLiteral("velka-xlsx")));
    // The check reads at chosen offsets with pread, which a FIFO does not support.
    b.close(scratch.fd(), path);
    b.check(scratch.fd(), rows, path);
    char buffer[65536];
    // The offset is counted here, so the descriptor's own position plays no part.
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(scratch.fd(), buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failWrite(path, systemErrorText(errno));
        if (n == 0)
            break;
        output.write(buffer, n);
        offset += n;
    }
    output.commit();
}

testhooks::RowHook testhooks::setRowHook(RowHook hook)
{
    // The previous hook is returned so that the caller can put it back later.
    RowHook previous = std::move(rowHook());
    rowHook() = std::move(hook);
    return previous;
}

testhooks::OutputHook testhooks::setOutputHook(OutputHook hook)
{
    // Exchanged in the same way. This hook runs in Book::close, after the descriptor has been
    // pointed at the output and before the library writes to it.
    OutputHook previous = std::move(outputHook());
    outputHook() = std::move(hook);
    return previous;
}

} // namespace velka::xlsx
