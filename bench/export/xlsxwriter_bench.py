#!/usr/bin/python3
"""Writes the rows the C++ export benchmark writes, with Python's xlsxwriter.

Reads the same table from the same SQLite file, turns the date column into
dates, and writes the header row and the rows with the same cell types (numbers,
dates with a date format, text), once with xlsxwriter's default mode and once in
its constant-memory mode. Prints the best of three of each.

    xlsxwriter_bench.py DATABASE OUTPUT_DIR ROWS
"""
import datetime
import os
import sqlite3
import sys
import time

import xlsxwriter

SELECT = "SELECT ID, CODE, NAME, AMOUNT, RATE, DT, DOC, FLAG, QTY, NOTE FROM B ORDER BY ID"
DATE_COLUMN = 5


def read_rows(database):
    con = sqlite3.connect(database)
    cur = con.execute(SELECT)
    header = [d[0] for d in cur.description]
    rows = []
    for row in cur:
        row = list(row)
        if row[DATE_COLUMN] is not None:
            row[DATE_COLUMN] = datetime.datetime.strptime(row[DATE_COLUMN], "%Y-%m-%d %H:%M:%S")
        rows.append(row)
    con.close()
    return header, rows


def write(path, header, rows, constant_memory):
    book = xlsxwriter.Workbook(path, {"constant_memory": constant_memory})
    date_time = book.add_format({"num_format": "dd/mm/yyyy hh:mm:ss"})
    sheet = book.add_worksheet("Relatório")
    book.add_worksheet()
    for c, name in enumerate(header):
        sheet.write_string(0, c, name)
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row):
            if value is None:  # only the text column has nulls: an empty cell
                continue
            if c == DATE_COLUMN:
                sheet.write_datetime(r, c, value, date_time)
            elif isinstance(value, (int, float)):
                sheet.write_number(r, c, value)
            else:
                sheet.write_string(r, c, value)
    book.close()


def best_of_three(fn):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        fn()
        elapsed = (time.perf_counter() - start) * 1000
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    database, out_dir, rows_wanted = sys.argv[1], sys.argv[2], int(sys.argv[3])
    read_ms = best_of_three(lambda: read_rows(database))
    header, rows = read_rows(database)
    assert len(rows) == rows_wanted
    path = os.path.join(out_dir, "python.xlsx")
    print(f"  Python read (sqlite3)   : {read_ms:9.1f} ms   (xlsxwriter {xlsxwriter.__version__})")
    for label, constant in (("default", False), ("constant_memory", True)):
        write_ms = best_of_three(lambda: write(path, header, rows, constant))
        total = read_ms + write_ms
        print(f"  Python write {label:<16}: {write_ms:9.1f} ms; with read {total:9.1f} ms "
              f"{len(rows) / (total / 1000):10.0f} rows/s  ({os.path.getsize(path)} bytes)")


if __name__ == "__main__":
    main()
