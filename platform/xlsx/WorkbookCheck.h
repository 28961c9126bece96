#pragma once
// Reads back a finished xlsx file before it replaces anything: the zip's
// central directory must be readable, every part must inflate to its recorded
// size and checksum, and each worksheet's rows must be whole and as many as were
// handed to the file library. This catches what the library does not report,
// such as a worksheet part cut off while it was written to its own temporary
// file. The file is read in fixed-size pieces, whatever its size.
#include <QString>

#include <cstddef>
#include <vector>

namespace velka::xlsx {

// Throws velka::Exception naming path (the target, for the message) when the
// file read through fd is not a complete workbook with these row counts, one
// per worksheet in order (rows that hold at least one cell).
void checkWorkbookFile(int fd, const std::vector<int>& rowsPerSheet, const QString& path);

// Counts the rows of a worksheet part's XML as its bytes arrive, in pieces cut
// anywhere: an element <row ...>...</row> or <row .../> is a row; a row opened
// inside a row, a row closed outside one, or a part ending inside a row or a
// tag makes the part incomplete. Only the tags' names are read: the check
// relies on the part's checksum for the rest.
class WorksheetRowScanner {
public:
    void feed(const char* data, size_t size);
    // Rows closed so far.
    int rows() const { return m_rows; }
    // Whether the bytes fed so far end as a whole part may end.
    bool complete() const { return !m_broken && !m_inRow && m_state == State::Text; }

private:
    enum class State { Text, Name, Tag };
    enum class Kind { Other, RowStart, RowEnd };

    void endTag(bool selfClosing);

    State m_state = State::Text;
    Kind m_kind = Kind::Other;
    char m_name[5] = {};  // the first bytes of the tag's name ("/row" at most is of interest)
    int m_nameLength = 0;
    char m_last = 0;      // the byte before the current one inside a tag
    bool m_inRow = false;
    bool m_broken = false;
    int m_rows = 0;
};

} // namespace velka::xlsx
