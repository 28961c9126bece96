#!/usr/bin/python3
"""Writes the rows the C++ export benchmark writes, with Python's xlsxwriter.

Reads the same table from the same SQLite file row by row while it writes,
turns the date column into dates, and writes the header row and the rows with
the same cell types (numbers, dates with a date format, text), in xlsxwriter's
default mode or in its constant-memory mode. Prints one line the C++ benchmark
reads: "figures WALL_MS CPU_MS PEAK_MIB BYTES".

    xlsxwriter_bench.py DATABASE OUTPUT MODE      (MODE: default or constant_memory)
"""
import datetime
import os
import resource
import sqlite3
import sys
import time

import xlsxwriter

SELECT = "SELECT ID, CODE, NAME, AMOUNT, RATE, DT, DOC, FLAG, QTY, NOTE FROM B ORDER BY ID"
DATE_COLUMN = 5


def cpu_ms():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return (usage.ru_utime + usage.ru_stime) * 1000


def write(database, path, constant_memory):
    con = sqlite3.connect(database)
    cur = con.execute(SELECT)
    book = xlsxwriter.Workbook(path, {"constant_memory": constant_memory})
    date_time = book.add_format({"num_format": "dd/mm/yyyy hh:mm:ss"})
    sheet = book.add_worksheet("Relatório")
    book.add_worksheet()
    for c, d in enumerate(cur.description):
        sheet.write_string(0, c, d[0])
    for r, row in enumerate(cur, start=1):
        for c, value in enumerate(row):
            if value is None:  # only the text column has nulls: an empty cell
                continue
            if c == DATE_COLUMN:
                sheet.write_datetime(r, c, datetime.datetime.strptime(value, "%Y-%m-%d %H:%M:%S"), date_time)
            elif isinstance(value, (int, float)):
                sheet.write_number(r, c, value)
            else:
                sheet.write_string(r, c, value)
    book.close()
    con.close()


def main():
    database, path, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    start, start_cpu = time.perf_counter(), cpu_ms()
    write(database, path, mode == "constant_memory")
    wall, cpu = (time.perf_counter() - start) * 1000, cpu_ms() - start_cpu
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"figures {wall:.1f} {cpu:.1f} {peak:.1f} {os.path.getsize(path)}")


if __name__ == "__main__":
    main()
