#pragma once
// The two layouts in which a query's rows become a worksheet.
//
// Typed layout (the export dialog and `velka-report --xlsx`): row 0 holds the
// fields' display labels, then one row per query row with cells typed by the
// field type: floats and integers as numbers, dates and date-times as dates,
// anything else as its display text. A null number is 0, a null date the
// date-time 0, any other null an empty cell. A caller may say which number fields
// hold money or percentages: their cells hold the value as velka::dataNumber
// writes it (rounded to cents, or to the percentage's decimals) and show that many
// decimals.
//
// Cell-by-cell layout (writeQueryCells): the headings go into row 0 while the
// first query row is written (so an empty query gets no headings), columns widen
// to fit, and each value's text decides its cell type: a number when it reads as
// one, else a date when it reads as one, else text.
#include "platform/core/DataNumber.h"

#include <QString>

#include <functional>

namespace velka::db {
class TQuery;
}

namespace velka::xlsx {

class Worksheet;
class XlsxWriter;

// The name of the worksheet that holds the data.
QString reportSheetName();

// Prepares writer for one more export to path: drops what an unfinished export
// left, sets the file name, appends an empty worksheet and names worksheet 0
// "Relatório". Repeated on one writer, every export adds a worksheet; the data
// stay in 0.
void beginQueryExport(XlsxWriter& writer, const QString& path);

// What the number fields of a query hold, by field name (Plain when not given).
using NumberKindOf = std::function<NumberKind(const QString& fieldName)>;

// Writes the typed layout of the query's rows from its first row on, each row
// handed to the file as it is read (sheet must have no rows yet). The query is
// left after its last row.
void writeQueryRows(db::TQuery& query, Worksheet& sheet, const NumberKindOf& numberKind = {});

// The whole typed export on a writer of its own: prepare, write, save to path.
// Throws velka::Exception (or the engine's error) on any failure; the file at
// path is then left as it was.
void writeQueryToXlsx(db::TQuery& query, const QString& path, const NumberKindOf& numberKind = {});

// Writes the cell-by-cell layout of the first columnCount fields (0: all) of the
// query's rows, from its first row on, as writeQueryRows does.
void writeQueryCells(db::TQuery& query, Worksheet& sheet, int columnCount);

} // namespace velka::xlsx
