#!/usr/bin/env bash
# Builds the programs (default preset), creates the embedded demo ERP database
# once (build/default/demo-db) and runs the supplier advance report on it: where
# there is a display the host program opens the report window (modal); without
# one, velka-report writes the analytic report of the current year to a PDF and
# the script prints the file's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Precompiled headers go through the cache too.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake --preset default >/dev/null
cmake --build --preset default --target velka-host velka-report velka-demo-db >&2

bin=build/default/bin
db=build/default/demo-db
if [[ ! -f "$db/velka.ini" ]]; then
  "$bin/velka-demo-db" --out "$db" --advances "${VELKA_DEMO_ADVANCES:-5000}" >&2
fi

if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$bin/velka-host" --db "$db"
fi

year=$(date +%Y)
pdf="$PWD/build/default/relatorio-adiantamentos-$year.pdf"
QT_QPA_PLATFORM=offscreen "$bin/velka-report" --db "$db" \
  --from "01/01/$year" --to "31/12/$year" --pdf "$pdf" >/dev/null
echo "$pdf"
