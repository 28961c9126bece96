#include "platform/xlsx/XlsxWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/OutputFile.h"
#include "platform/xlsx/WorkbookCheck.h"

#include <QDir>

#include <xlsxwriter.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace velka::xlsx {

namespace {

testhooks::RowHook& rowHook()
{
    static testhooks::RowHook hook;
    return hook;
}

const Cell& emptyCell()
{
    static const Cell empty;
    return empty;
}

[[noreturn]] void failWrite(const QString& path, const QString& reason)
{
    throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(displayPath(path), reason));
}

void check(lxw_error error, const QString& path)
{
    if (error != LXW_NO_ERROR)
        failWrite(path, QString::fromUtf8(lxw_strerror(error)));
}

// The library frees a workbook when it closes it; this frees one that never got there.
struct WorkbookHandle {
    lxw_workbook* workbook = nullptr;
    ~WorkbookHandle()
    {
        if (workbook)
            lxw_workbook_free(workbook);
    }
    lxw_error close()
    {
        lxw_workbook* closing = workbook;
        workbook = nullptr;
        return workbook_close(closing);
    }
};

// Errors name path, the target; the library writes outputPath.
// The first failed write of the library's own files, seen through errno (it
// does not report them): a full disk, a file size limit, an I/O error.
void noteWriteError(int& first)
{
    if (first == 0 && (errno == ENOSPC || errno == EFBIG || errno == EIO || errno == EDQUOT))
        first = errno;
}

void writeSheet(lxw_worksheet* ws, const Worksheet& sheet, int sheetIndex, int& writeError, lxw_format* dateFormat,
                lxw_format* dateTimeFormat, const std::vector<lxw_format*>& decimalFormats, const QString& outputPath,
                const QString& path)
{
    const std::vector<double>& widths = sheet.columnWidths();
    for (size_t c = 0; c < widths.size(); ++c) {
        if (widths[c] > 0) {
            const auto col = static_cast<lxw_col_t>(c);
            check(worksheet_set_column(ws, col, col, widths[c], nullptr), path);
        }
    }
    // The library keeps one row in memory at a time, so rows go out in order.
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        for (int c = 0; c < sheet.columnCount(r); ++c) {
            const Cell& cell = sheet.cell(c, r);
            const auto col = static_cast<lxw_col_t>(c);
            switch (cell.kind) {
            case Cell::Kind::Empty:
                break;
            case Cell::Kind::Number:
                check(worksheet_write_number(ws, row, col, cell.number,
                                             cell.decimals < 0 ? nullptr : decimalFormats[static_cast<size_t>(cell.decimals)]),
                      path);
                break;
            case Cell::Kind::Date:
                check(worksheet_write_number(ws, row, col, cell.number, dateFormat), path);
                break;
            case Cell::Kind::DateTime:
                check(worksheet_write_number(ws, row, col, cell.number, dateTimeFormat), path);
                break;
            case Cell::Kind::Text:
                check(worksheet_write_string(ws, row, col, cell.text.toUtf8().constData(), nullptr), path);
                break;
            }
        }
        noteWriteError(writeError);
        if (rowHook())
            rowHook()(sheetIndex, r, outputPath);
    }
}

// Writes the whole workbook to outputPath (native bytes; created or truncated),
// the library's own temporary files in tempFolder; errors name path. Returns
// the first failed write the library did not report (see noteWriteError), 0 when none.
int writeWorkbook(const std::vector<std::unique_ptr<Worksheet>>& sheets, const QByteArray& outputPath,
                   QByteArray tempFolder, const QString& path)
{
    errno = 0;
    int writeError = 0;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tempFolder.data();
    WorkbookHandle handle;
    handle.workbook = workbook_new_opt(outputPath.constData(), &options);
    if (!handle.workbook)
        failWrite(path, QStringLiteral("Out of memory."));

    lxw_format* dateFormat = workbook_add_format(handle.workbook);
    lxw_format* dateTimeFormat = workbook_add_format(handle.workbook);
    if (!dateFormat || !dateTimeFormat)
        failWrite(path, QStringLiteral("Out of memory."));
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
    std::vector<lxw_format*> decimalFormats; // "#,##0", "#,##0.0", "#,##0.00", ...
    for (int d = 0; d <= kMaxDecimals; ++d) {
        lxw_format* format = workbook_add_format(handle.workbook);
        if (!format)
            failWrite(path, QStringLiteral("Out of memory."));
        const QByteArray pattern = d == 0 ? QByteArray("#,##0") : "#,##0." + QByteArray(d, '0');
        format_set_num_format(format, pattern.constData());
        decimalFormats.push_back(format);
    }

    for (size_t i = 0; i < sheets.size(); ++i) {
        const Worksheet& sheet = *sheets[i];
        lxw_worksheet* ws = workbook_add_worksheet(handle.workbook, sheet.name().toUtf8().constData());
        if (!ws)
            failWrite(path, QStringLiteral("Invalid worksheet name \"%1\".").arg(sheet.name()));
        writeSheet(ws, sheet, static_cast<int>(i), writeError, dateFormat, dateTimeFormat, decimalFormats,
                   fromNativePath(outputPath), path);
    }
    if (writeError != 0) // the worksheet's part is incomplete already
        failWrite(path, systemErrorText(writeError));
    // The library reports a failed write of the file without the system's reason.
    errno = 0;
    const lxw_error closed = handle.close();
    if (closed != LXW_NO_ERROR) {
        const int error = errno;
        QString reason = QString::fromUtf8(lxw_strerror(closed));
        if (error != 0)
            reason += QStringLiteral(" (%1)").arg(systemErrorText(error));
        failWrite(path, reason);
    }
    noteWriteError(writeError);
    return writeError;
}

// Reads the finished workbook back; a failure names the system's last reason when there is one.
void checkWritten(int fd, const std::vector<int>& rows, const QString& path, int libraryErrno)
{
    try {
        checkWorkbookFile(fd, rows, path);
    } catch (const Exception& e) {
        if (libraryErrno == 0)
            throw;
        throw Exception(QStringLiteral("%1 (%2)").arg(e.message(), systemErrorText(libraryErrno)));
    }
}

// Rows that hold at least one cell: the rows the file library writes.
std::vector<int> writtenRows(const std::vector<std::unique_ptr<Worksheet>>& sheets)
{
    std::vector<int> rows;
    for (const auto& sheet : sheets) {
        int n = 0;
        for (int r = 0; r < sheet->rowCount(); ++r) {
            for (int c = 0; c < sheet->columnCount(r); ++c) {
                if (sheet->cell(c, r).kind != Cell::Kind::Empty) {
                    ++n;
                    break;
                }
            }
        }
        rows.push_back(n);
    }
    return rows;
}

} // namespace

double spreadsheetSerial(TDateTime value)
{
    return value >= 1 && value < 61 ? value - 1 : value;
}

// --- Worksheet ---

void Worksheet::clear()
{
    m_rows.clear();
    m_widths.clear();
}

Cell& Worksheet::at(int column, int row)
{
    if (column < 0 || row < 0)
        throw Exception(QStringLiteral("Invalid cell (%1, %2)").arg(column).arg(row));
    if (static_cast<size_t>(row) >= m_rows.size())
        m_rows.resize(static_cast<size_t>(row) + 1);
    std::vector<Cell>& cells = m_rows[static_cast<size_t>(row)];
    if (static_cast<size_t>(column) >= cells.size())
        cells.resize(static_cast<size_t>(column) + 1);
    return cells[static_cast<size_t>(column)];
}

void Worksheet::setNumber(int column, int row, double value, int decimals)
{
    Cell& cell = at(column, row);
    cell.kind = Cell::Kind::Number;
    cell.number = value;
    cell.decimals = decimals < 0 ? -1 : std::min(decimals, kMaxDecimals);
    cell.text.clear();
}

void Worksheet::setInteger(int column, int row, qint64 value)
{
    setNumber(column, row, static_cast<double>(value));
}

void Worksheet::setDateTime(int column, int row, TDateTime value)
{
    Cell& cell = at(column, row);
    cell.kind = value == std::floor(value) ? Cell::Kind::Date : Cell::Kind::DateTime;
    cell.number = spreadsheetSerial(value);
    cell.decimals = -1;
    cell.text.clear();
}

void Worksheet::setText(int column, int row, const QString& value)
{
    Cell& cell = at(column, row);
    cell.kind = value.isEmpty() ? Cell::Kind::Empty : Cell::Kind::Text;
    cell.number = 0;
    cell.decimals = -1;
    cell.text = value;
}

const Cell& Worksheet::cell(int column, int row) const
{
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= m_rows.size())
        return emptyCell();
    const std::vector<Cell>& cells = m_rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : emptyCell();
}

int Worksheet::columnCount(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return 0;
    return static_cast<int>(m_rows[static_cast<size_t>(row)].size());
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
    if (static_cast<size_t>(column) >= m_widths.size())
        m_widths.resize(static_cast<size_t>(column) + 1, 0.0);
    m_widths[static_cast<size_t>(column)] = width;
}

// --- XlsxWriter ---

XlsxWriter::XlsxWriter()
{
    m_sheets.push_back(std::make_unique<Worksheet>(QStringLiteral("Planilha1")));
}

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
    m_sheets.push_back(std::make_unique<Worksheet>(name));
    return *m_sheets.back();
}

void XlsxWriter::save() const
{
    saveAs(m_fileName);
}

void XlsxWriter::saveAs(const QString& path) const
{
    if (path.isEmpty())
        throw Exception(QStringLiteral("Cannot create file \"\". No file name."));
    OutputFile output(path);
    const std::vector<int> rows = writtenRows(m_sheets);
    if (output.kind() == OutputFile::Kind::Replace) {
        // The library writes the temporary of the output by name. Its own scratch parts go
        // to the system's temporary folder: it names them before it unlinks them, and a
        // run killed in between must leave nothing in the target's folder.
        const QByteArray content = output.contentPath();
        const int libraryErrno = writeWorkbook(m_sheets, content, toNativePath(QDir::tempPath()), path);
        output.commit([&](int fd) { checkWritten(fd, rows, path, libraryErrno); });
        return;
    }
    // A device or a FIFO: the workbook is made and checked in a scratch file
    // (never put in place), then copied to the target.
    OutputFile scratch(QDir::temp().filePath(QStringLiteral("velka-xlsx")));
    const int libraryErrno = writeWorkbook(m_sheets, scratch.contentPath(), toNativePath(QDir::tempPath()), path);
    checkWritten(scratch.fd(), rows, path, libraryErrno);
    char buffer[65536];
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
    RowHook previous = std::move(rowHook());
    rowHook() = std::move(hook);
    return previous;
}

} // namespace velka::xlsx
