#!/usr/bin/python3
"""The tabular benchmark report drawn with ReportLab, for comparison with our engine.

Same rows (computed from the row number as BenchRows.h does), same page: A4 portrait,
10 mm margins, page header with column headings, a grey bar per group of 40 rows,
a wrapping description column, group sum and maximum, a summary, and the print date
and page number in the footer; Liberation Sans embedded as subsets.

usage: reportlab_tabular.py <rows> <file.pdf>   prints one line of key=value figures
"""
import datetime
import resource
import subprocess
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.lib.utils import simpleSplit
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

WORDS = ["pagamento", "adiantamento", "fornecedor", "nota", "fiscal", "compensação", "mercadorias", "serviços",
         "referente", "contrato", "parcela", "título", "ressarcimento", "de", "do", "frete"]
BASE_DATE = datetime.date(2024, 1, 1)


def row(i):
    count = 3 + (i * 37) % 15
    text = " ".join(WORDS[(i * 13 + w * 7) % 16] for w in range(count))
    return (i // 40, "Grupo %d" % (i // 40 + 1), 100000 + i, BASE_DATE + datetime.timedelta(days=i % 365), text,
            ((i * 7919) % 100000) / 100.0 - 300.0)


def money(v):
    r = round(abs(v), 2)
    s = "{:,.2f}".format(r).replace(",", "#").replace(".", ",").replace("#", ".")
    return "(%s)" % s if v < 0 and r != 0 else s


def font_file(family):
    return subprocess.run(["fc-match", "-f", "%{file}", family], capture_output=True, text=True, check=True).stdout


def render(rows, path):
    pdfmetrics.registerFont(TTFont("LS", font_file("Liberation Sans:style=Regular")))
    pdfmetrics.registerFont(TTFont("LSB", font_file("Liberation Sans:style=Bold")))
    width, height = A4
    margin = 10 * mm
    ascent = 0.905          # Liberation Sans ascent, as a fraction of the size
    line_height = 8 * 1.1172  # points, one line of 8 pt text
    footer_h = 6 * mm
    bottom_limit = height - margin - footer_h
    printed = datetime.datetime.now().strftime("%d/%m/%Y %H:%M")

    c = canvas.Canvas(path, pagesize=A4)
    c.setTitle("Listagem de títulos")
    state = {"page": 0, "y": 0.0}

    def text(x_mm, top, s, font="LS", size=8, right=None):
        # top: distance from the page top in points; right: right edge in mm
        c.setFont(font, size)
        baseline = height - (top + ascent * size)
        if right is not None:
            c.drawRightString(right * mm + margin, baseline, s)
        else:
            c.drawString(x_mm * mm + margin, baseline, s)

    def hline(x1_mm, x2_mm, top, weight):
        c.setLineWidth(weight)
        y = height - top
        c.line(margin + x1_mm * mm, y, margin + x2_mm * mm, y)

    def start_page():
        state["page"] += 1
        top = margin
        text(0, top, "Listagem de títulos por grupo", "LSB", 12)
        text(0, top + 9 * mm, "Código", "LSB")
        text(22, top + 9 * mm, "Data", "LSB")
        text(44, top + 9 * mm, "Histórico", "LSB")
        text(0, top + 9 * mm, "Valor", "LSB", right=190)
        hline(0, 190, top + 14 * mm + 0.375, 0.75)
        state["y"] = top + 16 * mm

    def end_page():
        top = bottom_limit
        hline(0, 190, top + 0.5 * mm + 0.25, 0.5)
        text(0, top + 1.5 * mm, printed)
        text(0, top + 1.5 * mm, "Página", right=175)
        text(0, top + 1.5 * mm, str(state["page"]), right=190)
        c.showPage()

    def room(h):
        if state["y"] + h > bottom_limit + 1e-6:
            end_page()
            start_page()

    def group_header(name):
        h = 7 * mm
        room(h)
        y = state["y"]
        c.setFillColorRGB(215 / 255.0, 215 / 255.0, 215 / 255.0)
        c.rect(margin, height - (y + 6 * mm), 190 * mm, 5 * mm, stroke=0, fill=1)
        c.setFillColorRGB(0, 0, 0)
        text(1, y + 1.5 * mm, name, "LSB")
        state["y"] += h

    def group_footer(total, biggest):
        h = 7 * mm
        room(h)
        y = state["y"]
        hline(100, 190, y + 0.5 * mm + 0.25, 0.5)
        text(100, y + 1.5 * mm, "Soma / maior:", "LSB")
        text(0, y + 1.5 * mm, money(total), "LSB", right=155)
        text(0, y + 1.5 * mm, money(biggest), "LSB", right=190)
        state["y"] += h

    start_page()
    group = None
    g_sum = g_max = 0.0
    total = 0.0
    overall_max = None
    for i in range(rows):
        grp, grp_name, code, day, desc, amount = row(i)
        if grp != group:
            if group is not None:
                group_footer(g_sum, g_max)
            group = grp
            g_sum, g_max = 0.0, None
            group_header(grp_name)
        g_sum += amount
        g_max = amount if g_max is None else max(g_max, amount)
        total += amount
        overall_max = amount if overall_max is None else max(overall_max, amount)
        lines = simpleSplit(desc, "LS", 8, 100 * mm)
        h = max(4 * mm, 0.4 * mm + len(lines) * line_height)
        room(h)
        y = state["y"] + 0.4 * mm
        text(0, y, str(code))
        text(22, y, day.strftime("%d/%m/%Y"))
        for n, line in enumerate(lines):
            text(44, y + n * line_height, line)
        text(0, y, money(amount), right=190)
        state["y"] += h
    if group is not None:
        group_footer(g_sum, g_max)
    h = 9 * mm
    room(h)
    y = state["y"]
    hline(0, 190, y + 1 * mm + 0.375, 0.75)
    text(0, y + 2.5 * mm, "TOTAL GERAL", "LSB")
    text(0, y + 2.5 * mm, money(total), "LSB", right=155)
    text(0, y + 2.5 * mm, money(overall_max or 0.0), "LSB", right=190)
    end_page()
    c.save()
    return state["page"]


def main():
    rows = int(sys.argv[1])
    path = sys.argv[2]
    started = time.perf_counter()
    cpu_started = time.process_time()
    pages = render(rows, path)
    seconds = time.perf_counter() - started
    cpu = time.process_time() - cpu_started
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print("engine=reportlab mode=pdf rows=%d pages=%d seconds=%.3f cpu=%.3f peak_kb=%d" % (rows, pages, seconds, cpu, peak))


if __name__ == "__main__":
    main()
