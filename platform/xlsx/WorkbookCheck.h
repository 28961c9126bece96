#pragma once
// Reads back a finished xlsx file before it replaces anything: the zip's
// central directory must be readable, every part must inflate to its recorded
// size and checksum, and each worksheet's XML must be well formed and hold the
// rows that were handed to the file library. This catches what the library
// does not report, such as a worksheet part cut off while it was written to its
// own temporary file.
#include <QString>

#include <vector>

namespace velka::xlsx {

// Throws velka::Exception naming path (the target, for the message) when the
// file read through fd is not a complete workbook with these row counts, one
// per worksheet in order (rows that hold at least one cell).
void checkWorkbookFile(int fd, const std::vector<int>& rowsPerSheet, const QString& path);

} // namespace velka::xlsx
