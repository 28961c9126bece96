#!/usr/bin/env bash
# Builds the libFuzzer drivers (clang, ASan + UBSan) and runs each one for a
# bounded time, as many at once as there are processors: first on the kept
# regression inputs (the texts that used to crash or misbehave, and the deep
# nestings generated below), then fuzzing from the seed corpus (the report
# statements and layouts).
#
#   scripts/fuzz.sh [SECONDS]      seconds per driver (default 20: about 2 minutes in all, as CI runs it)
#   scripts/fuzz.sh 3600           an hour per driver; in the background:
#   nice scripts/fuzz.sh 14400 > build/fuzz/fuzz.log 2>&1 &
#   FUZZ_DRIVERS="adapter params" scripts/fuzz.sh 600     only some drivers
#   FUZZ_MAX_LEN=1024 scripts/fuzz.sh 600                  shorter inputs (default 4096 bytes)
#   FUZZ_PRESET=sanitize scripts/fuzz.sh 20                 the drivers of the sanitizer tree (what
#                                                          CI runs: the tree its tests were built in);
#                                                          default `fuzz`, the optimised tree
#   FUZZ_JOBS=1 scripts/fuzz.sh 600                        one driver at a time
#
# A crash, a hang (over 30 s for one fuzzed input; 120 s for a kept regression input,
# the deepest of which take about a second under the sanitizers on an idle machine, so a
# busy machine does not turn them into findings), a leak or a sanitizer report stops the
# run with a non-zero status; the input is left as build/fuzz/artifacts/<driver>/crash-*
# (build/<preset>/artifacts with another preset).
# The corpus grown by earlier runs is kept in build/<preset>/corpus/<driver> and reused.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
drivers=${FUZZ_DRIVERS:-"adapter params secao layout numedit"}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}

preset=${FUZZ_PRESET:-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
cmake --preset "$preset" >/dev/null
cmake --build "build/$preset" --target fuzzers

out=build/$preset
regressions=$out/regressions
mkdir -p "$regressions"
cp -r fuzz/regressions/. "$regressions"/

# The nestings that crashed the SQL console (at about the depth they did), and far deeper.
repeat() { local text=$1 n=$2; printf "%${n}s" '' | sed "s/ /$(printf '%s' "$text" | sed 's/[\/&]/\\&/g')/g"; }
for depth in 7100 100000; do
  { printf 'SELECT '; repeat '(' $depth; printf 1; repeat ')' $depth; printf ' X FROM DUAL'; } > "$regressions/adapter/parentheses-$depth.sql"
  { printf 'SELECT '; repeat 'NVL(' $depth; printf 1; repeat ', 0)' $depth; printf ' X FROM DUAL'; } > "$regressions/adapter/nvl-$depth.sql"
  { printf 'SELECT '; repeat '(SELECT ' $depth; printf 1; repeat ' FROM DUAL)' $depth; printf ' X FROM DUAL'; } > "$regressions/adapter/subquery-$depth.sql"
  { printf 'SELECT '; repeat 'CASE WHEN 1 = 1 THEN ' $depth; printf 1; repeat ' END' $depth; printf ' X FROM DUAL'; } > "$regressions/adapter/case-$depth.sql"
done
{ printf 'SELECT '; repeat '- ' 11800; printf '5 X FROM DUAL'; } > "$regressions/adapter/unary-minus-11800.sql"
{ printf 'SELECT '; repeat '- ' 100000; printf '5 X FROM DUAL'; } > "$regressions/adapter/unary-minus-100000.sql"

# Seeds: the report statements (also behind the section names they switch) and layouts.
seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{adapter,params,secao,layout,numedit}
for f in reports/*.sql; do
  name=$(basename "$f" .sql)
  cp "$f" "$seeds/adapter/$name.sql"
  cp "$f" "$seeds/params/$name.sql"
  { printf 'ORDEM_NUMERICA,ORDEM_ALFABETICA,PRG7879\n'; cat "$f"; } > "$seeds/secao/$name.sql"
done
cp reports/*.report "$seeds/layout/"
printf '\x02123,45\x08-' > "$seeds/numedit/typing"

# fuzz_driver NAME: the regression inputs, then fuzzing for the time given; what
# it found goes to $out/NAME.summary, and the status says whether it failed.
fuzz_driver() {
  local d=$1 bin=$out/bin/fuzz_$1
  mkdir -p "$out/corpus/$d" "$out/artifacts/$d"
  {
    echo "== fuzz_$d: regression inputs"
    if ! "$bin" -timeout=120 -rss_limit_mb=4096 "$regressions/$d"/* >"$out/$d-regressions.log" 2>&1; then
      tail -40 "$out/$d-regressions.log"
      return 1
    fi
    echo "== fuzz_$d: $seconds s"
    if "$bin" "$out/corpus/$d" "$seeds/$d" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
         -max_len="${FUZZ_MAX_LEN:-4096}" -print_final_stats=1 -artifact_prefix="$out/artifacts/$d/" >"$out/$d.log" 2>&1; then
      grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec' "$out/$d.log" | sed "s/^/   /"
    else
      tail -60 "$out/$d.log"
      return 1
    fi
  } >"$out/$d.summary" 2>&1
}

# At most $jobs drivers at once; each one's summary is printed as it ends.
status=0
declare -A running=()
finish_one() {
  local pid d
  wait -n -p pid || status=1
  d=${running[$pid]}
  unset "running[$pid]"
  cat "$out/$d.summary"
}
for d in $drivers; do
  (( ${#running[@]} < jobs )) || finish_one
  fuzz_driver "$d" &
  running[$!]=$d
done
while (( ${#running[@]} )); do
  finish_one
done
exit $status
