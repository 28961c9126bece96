#!/usr/bin/python3
"""Runs the report benchmark against ReportLab and prints the figures.

usage: bench/report/run_bench.py <build dir> [repeats]
(needs Debian's python3-reportlab and the report_bench target built in <build dir>)

Every measurement runs in a process of its own (so that peak memory is that of one
size) and is repeated; the fastest run counts. Wall time is what a user waits; CPU
time is the work done, and stays meaningful when other processes share the machine.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = [1000, 10000, 100000]


def parse(line):
    return {k: v for k, v in (part.split("=", 1) for part in line.split())}


def run(cmd, repeats):
    best = None
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for _ in range(repeats):
        out = subprocess.run(cmd, capture_output=True, text=True, env=env, check=True).stdout
        line = [l for l in out.splitlines() if l.startswith("engine=")][-1]
        figures = parse(line)
        if best is None or float(figures["seconds"]) < float(best["seconds"]):
            best = figures
    return best


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if subprocess.run(["/usr/bin/python3", "-c", "import reportlab"], capture_output=True).returncode != 0:
        sys.exit("ReportLab is missing: apt-get install -y python3-reportlab")
    build = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    bench = os.path.join(build, "bin", "report_bench")
    python = "/usr/bin/python3"
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        for rows in SIZES:
            ours = run([bench, "pdf", str(rows), os.path.join(tmp, "ours.pdf")], repeats)
            theirs = run([python, os.path.join(HERE, "reportlab_tabular.py"), str(rows), os.path.join(tmp, "rl.pdf")], repeats)
            results[rows] = (ours, theirs)
        first = {rows: run([bench, "first-page", str(rows)], repeats) for rows in (SIZES[0], SIZES[-1])}

    print("rows     pages | ours: wall s  cpu s  pages/s  peak MB | ReportLab: wall s  cpu s  pages/s  peak MB | speed-up wall  cpu | memory ratio")
    for rows in SIZES:
        o, r = results[rows]
        pages = int(o["pages"])
        ow, oc, rw, rc = (float(o["seconds"]), float(o["cpu"]), float(r["seconds"]), float(r["cpu"]))
        om, rm = int(o["peak_kb"]) / 1024.0, int(r["peak_kb"]) / 1024.0
        print("%-8d %5d | %12.3f %6.3f %8.0f %8.1f | %17.3f %6.3f %8.0f %8.1f | %13.2fx %4.2fx | %5.2f"
              % (rows, pages, ow, oc, pages / ow, om, rw, rc, int(r["pages"]) / rw, rm, rw / ow, rc / oc, om / rm))
    print()
    base = results[SIZES[0]][0]
    for rows in SIZES[1:]:
        o = results[rows][0]
        scale = rows / SIZES[0]
        print("ours at %d rows: time per row relative to %d rows: wall %.2f, cpu %.2f (1.00 = linear; "
              "below 1, the fixed start-up cost spread over more rows)"
              % (rows, SIZES[0], float(o["seconds"]) / float(base["seconds"]) / scale,
                 float(o["cpu"]) / float(base["cpu"]) / scale))
    f1, fn = first[SIZES[0]], first[SIZES[-1]]
    print("first page in the viewer: %d rows %.4f s (cpu %.4f), %d rows %.4f s (cpu %.4f), ratio wall %.2f cpu %.2f"
          % (SIZES[0], float(f1["seconds"]), float(f1["cpu"]), SIZES[-1], float(fn["seconds"]), float(fn["cpu"]),
             float(fn["seconds"]) / float(f1["seconds"]), float(fn["cpu"]) / float(f1["cpu"])))


if __name__ == "__main__":
    main()
