/*
 * Turns a query's rows into worksheet cells in one of two layouts. The typed path prepares a
 * writer, streams headings and records into worksheet 0 and saves the file; the cell-by-cell path
 * fills a worksheet supplied by the caller and leaves saving to that caller. Both walk the query
 * once from its first row and write in ascending row order, which the worksheet demands because
 * starting a row hands the previous one over.
 */
#include "platform/xlsx/QueryExport.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/TQuery.h"
#include "platform/xlsx/XlsxWriter.h"

#include <cmath>
#include <optional>
#include <vector>

namespace velka::xlsx {

namespace {

void writeTypedCell(Worksheet& sheet, int column, int row, const db::TField& field, NumberKind kind)
{
    // Null numbers and dates read as 0 from the field; other nulls as empty text.
    switch (field.DataType()) {
    case db::FieldType::Float:
        if (kind == NumberKind::Plain) {
            sheet.setNumber(column, row, field.AsFloat());
        } else {
            const DataNumber number = dataNumber(field.AsFloat(), kind);
            sheet.setNumber(column, row, number.value, number.decimals);
        }
        break;
    case db::FieldType::Integer:
        sheet.setInteger(column, row, field.AsInteger());
        break;
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        sheet.setDateTime(column, row, field.AsDateTime());
        break;
    default:
        sheet.setText(column, row, field.DisplayText());
        break;
    }
}

std::optional<double> readNumber(const QString& text)
{
    bool ok = false;
    const double value = velka::strToFloat(text, &ok);
    // A non-finite result counts as no number, so the caller goes on to try a date and then text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> readDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QString date = velka::formatSettings().shortDateFormat;
    // Each pattern must match the whole trimmed text. With a short format of dd/MM/yyyy,
    // "05/03/2024 14:30" fails the first two patterns and matches the third.
    for (const QString& format : {date, date + QStringLiteral(" HH:mm:ss"), date + QStringLiteral(" HH:mm")}) {
        const QDateTime value = QDateTime::fromString(trimmed, format);
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

bool isNumeric(db::FieldType type)
{
    return type == db::FieldType::Float || type == db::FieldType::Integer;
}

bool isDate(db::FieldType type)
{
    return type == db::FieldType::Date || type == db::FieldType::DateTime;
}

void widenTo(Worksheet& sheet, int column, qsizetype length, int extra)
{
    // The extra leaves slack: a text of 12 with extra 10 sets the width to 22, and later texts up
    // to 22 long leave the column alone.
    if (sheet.columnWidth(column) < static_cast<double>(length))
        sheet.setColumnWidth(column, static_cast<double>(length + extra));
}

} // namespace

QString reportSheetName()
{
    return QStringLiteral("Relatório");
}

void beginQueryExport(XlsxWriter& writer, const QString& path)
{
    // Must come before setName, which throws while a begun workbook exists.
    writer.discard();
    writer.setFileName(path);
    writer.addSheet();
    writer.sheet(0).setName(reportSheetName());
}

void writeQueryRows(db::TQuery& query, Worksheet& sheet, const NumberKindOf& numberKind)
{
    query.First();
    const int fields = query.FieldCount();
    std::vector<NumberKind> kinds;
    for (int c = 0; c < fields; ++c) {
        sheet.setText(c, 0, query.Fields(c).DisplayLabel());
        // Looked up once per field, not per cell. The test is needed because calling an empty
        // std::function throws.
        kinds.push_back(numberKind ? numberKind(query.Fields(c).FieldName()) : NumberKind::Plain);
    }
    int row = 0;
    while (!query.Eof()) {
        ++row;
        for (int c = 0; c < fields; ++c)
            writeTypedCell(sheet, c, row, query.Fields(c), kinds[static_cast<size_t>(c)]);
        query.Next();
    }
}

void writeQueryToXlsx(db::TQuery& query, const QString& path, const NumberKindOf& numberKind)
{
    XlsxWriter writer;
    beginQueryExport(writer, path);
    writeQueryRows(query, writer.sheet(0), numberKind);
    // The last row is still pending in the worksheet here; save hands it over before closing the
    // workbook.
    writer.save();
}

void writeQueryCells(db::TQuery& query, Worksheet& sheet, int columnCount)
{
    const int columns = columnCount == 0 ? query.FieldCount() : columnCount;
    query.First();
    int row = 1; // spreadsheet row of the current query row, 0-based; headings take row 0
    while (!query.Eof()) {
        // The headings must precede any cell of row 1, since the worksheet refuses to go back to
        // row 0.
        if (row == 1) {
            for (int c = 0; c < columns; ++c) {
                const QString label = query.Fields(c).DisplayLabel();
                widenTo(sheet, c, label.size(), 3);
                sheet.setText(c, 0, label);
            }
        }
        for (int c = 0; c < columns; ++c) {
            const db::TField& field = query.Fields(c);
            const QString text = field.AsString();
            if (!field.IsNull())
                widenTo(sheet, c, text.size(), 10);
            // The text picks the cell type, but a field whose own type agrees supplies the value
            // directly, without a round trip through text.
            if (const auto number = readNumber(text)) {
                sheet.setNumber(c, row, isNumeric(field.DataType()) ? field.AsFloat() : *number);
            } else if (const auto date = readDate(text)) {
                sheet.setDateTime(c, row, isDate(field.DataType()) ? field.AsDateTime() : velka::toDateTimeValue(*date));
            } else {
                sheet.setText(c, row, text);
            }
        }
        ++row;
        query.Next();
    }
}

} // namespace velka::xlsx
