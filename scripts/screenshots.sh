#!/usr/bin/env bash
# Screenshots of the report as a user meets it, taken on a virtual X display
# (Xvfb): the report window in Portuguese, Spanish and English, and in each
# language the supplier lookup (a search typed without accents, the names
# sorted by the first column's title), a date typed over the period, the
# calendar, the preview of the analytic report (page 1, page 2, and page 100
# with its outline node and its footer) and the error window. The PNG files go
# to build/screenshots (override with SCREENSHOTS_DIR); the script prints their
# paths.
#
# Uses the README's build tree (build/default, preset default: the tree the run
# and test commands build), a demo database created once in
# build/screenshots/demo-db-6000 (6,000 advances: the analytic report of the two
# years typed runs past page 100) and a copy of it without the accounts table (there
# the account lookup fails and the error window shows), xvfb-run, xdotool to
# type and click, and a small Qt program (scripts/tools/screengrab.cpp, compiled
# here) to grab the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${SCREENSHOTS_DIR:-$root/build/screenshots}
mkdir -p "$out"

for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
[[ -f build/default/build.ninja ]] || cmake --preset default >/dev/null
nice cmake --build build/default --target velka-host velkaadiantfornec velka-demo-db >&2
bin=$root/build/default/bin

grab=$out/.screengrab
if [[ ! -x "$grab" || scripts/tools/screengrab.cpp -nt "$grab" ]]; then
  # shellcheck disable=SC2046 # the flags are words
  g++ -std=c++20 -O1 -fPIC scripts/tools/screengrab.cpp -o "$grab" $(pkg-config --cflags --libs Qt6Gui)
fi

db=$out/demo-db-6000
if [[ ! -f "$db/velka.ini" ]]; then
  "$bin/velka-demo-db" --out "$db" --advances 6000 >&2
fi
year=$(date +%Y)

# The same database without the accounts table: a statement that fails.
broken=$out/demo-db-broken
if [[ ! -f "$broken/velka.ini" ]]; then
  rm -rf "$broken"
  cp -a "$db" "$broken"
  python3 - "$broken" <<'PY'
import glob, sqlite3, sys
for path in glob.glob(sys.argv[1] + "/*"):
    try:
        con = sqlite3.connect(path)
        if con.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = 'EMPENHO'").fetchone():
            con.execute("DROP TABLE EMPENHO")
            con.commit()
        con.close()
    except sqlite3.DatabaseError:
        pass
PY
fi

# One language on its own display: start the host, act, grab, close.
shoot() {
  local lang=$1 suffix=$2
  cat >"$out/.session.sh" <<EOF
set -u
shot() { sleep "\${2:-1.5}"; "$grab" "$out/\$1.png" && echo "$out/\$1.png"; }
start() {
  "$bin/velka-host" --db "\$1" --language $lang --modeless >/dev/null 2>&1 &
  host=\$!
  win=\$(xdotool search --sync --onlyvisible --pid \$host | head -n1)
  xdotool windowactivate --sync "\$win" 2>/dev/null || xdotool windowfocus --sync "\$win"
}
stop() {
  kill \$host 2>/dev/null
  wait \$host 2>/dev/null
}
start "$db"
shot report-$suffix 2
# The period, typed as a user types it: Tab to the first date, digits only, then with separators.
xdotool key Tab; xdotool type --delay 60 "0101$((year - 1))"; xdotool key Tab
xdotool type --delay 60 "31/12/$year"
shot report-typed-$suffix 0.5
# The supplier lookup: F3 in the supplier code, the field after the second date;
# a search typed without accents, then the names sorted by the first column's
# title (the grid's header lies under the search line).
xdotool key Tab
xdotool key F3
sleep 2
xdotool type --delay 60 "a"; xdotool key Return
sleep 1.5
lookup=\$(xdotool search --onlyvisible --pid \$host | grep -vx "\$win" | tail -n1)
if [ -n "\$lookup" ]; then
  eval "\$(xdotool getwindowgeometry --shell "\$lookup")"
  xdotool mousemove \$((X + 80)) \$((Y + 118)) click 1
fi
shot lookup-$suffix 1.5
xdotool key Escape
sleep 0.5
# The calendar of the first date: a click on its arrow (the field lies at 93, 90 of the client area).
xdotool windowactivate --sync "\$win" 2>/dev/null || true
eval "\$(xdotool getwindowgeometry --shell "\$win")"
xdotool mousemove \$((X + 93 + 113 - 8)) \$((Y + 90 + 10)) click 1
shot calendar-$suffix
xdotool key Escape
sleep 0.5
# The preview: "Visualiza" (Alt+V).
xdotool windowactivate --sync "\$win" 2>/dev/null || true
xdotool key alt+v
shot preview-$suffix 6
# Page 2, where the first supplier goes on under its repeated bar and headings.
xdotool type --delay 60 "2"; xdotool key Return
shot preview-page2-$suffix 2
# Page 100: its node chosen in the outline, and its footer (End: the page's foot).
xdotool key ctrl+a; xdotool type --delay 60 "100"; xdotool key Return
sleep 3
xdotool key End
shot preview-page100-$suffix 2
xdotool key Escape
sleep 0.5
stop
# The error window: the account lookup (F3 in the account code, after the two
# dates and the supplier code) on the database without its accounts table.
start "$broken"
sleep 2
xdotool key Tab Tab Tab Tab
xdotool key F3
shot error-$suffix 2
xdotool key Return
sleep 0.5
stop
exit 0
EOF
  xvfb-run -a -s "-screen 0 1280x900x24" bash "$out/.session.sh"
}

shoot 1 pt
shoot 2 es
shoot 3 en
