#!/usr/bin/env bash
# Screenshots of the report as a user meets it, taken on a virtual X display
# (Xvfb): the report window in Portuguese, Spanish and English, and in each
# language the supplier lookup, a date typed over the period, the calendar and
# the preview of the analytic report. The PNG files go to build/screenshots
# (override with SCREENSHOTS_DIR); the script prints their paths.
#
# Uses the ci build (cmake --preset ci), a demo database created once in
# build/screenshots/demo-db, xvfb-run, xdotool to type and click, and a small
# Qt program (scripts/tools/screengrab.cpp, compiled here) to grab the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${SCREENSHOTS_DIR:-$root/build/screenshots}
mkdir -p "$out"

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
[[ -f build/ci/build.ninja ]] || cmake --preset ci >/dev/null
nice cmake --build build/ci --target velka-host velkaadiantfornec velka-demo-db >&2
bin=$root/build/ci/bin

grab=$out/.screengrab
if [[ ! -x "$grab" || scripts/tools/screengrab.cpp -nt "$grab" ]]; then
  # shellcheck disable=SC2046 # the flags are words
  g++ -std=c++20 -O1 -fPIC scripts/tools/screengrab.cpp -o "$grab" $(pkg-config --cflags --libs Qt6Gui)
fi

db=$out/demo-db
if [[ ! -f "$db/velka.ini" ]]; then
  "$bin/velka-demo-db" --out "$db" --advances 3000 >&2
fi
year=$(date +%Y)

# One language on its own display: start the host, act, grab, close.
shoot() {
  local lang=$1 suffix=$2
  cat >"$out/.session.sh" <<EOF
set -u
shot() { sleep "\${2:-1.5}"; "$grab" "$out/\$1.png" && echo "$out/\$1.png"; }
"$bin/velka-host" --db "$db" --language $lang --modeless >/dev/null 2>&1 &
host=\$!
win=\$(xdotool search --sync --onlyvisible --pid \$host | head -n1)
xdotool windowactivate --sync "\$win" 2>/dev/null || xdotool windowfocus --sync "\$win"
shot report-$suffix 2
# The period, typed as a user types it: Tab to the first date, digits only, then with separators.
xdotool key Tab; xdotool type --delay 60 "0101$((year - 1))"; xdotool key Tab
xdotool type --delay 60 "31/12/$year"
shot report-typed-$suffix 0.5
# The supplier lookup: F3 in the supplier code, the field after the second date.
xdotool key Tab
xdotool key F3
shot lookup-$suffix 2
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
xdotool key Escape
sleep 0.5
kill \$host 2>/dev/null
wait \$host 2>/dev/null
exit 0
EOF
  xvfb-run -a -s "-screen 0 1280x900x24" bash "$out/.session.sh"
}

shoot 1 pt
shoot 2 es
shoot 3 en
