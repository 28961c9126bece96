#!/usr/bin/env bash
# Twenty velka-report runs started at once against one PostgreSQL server, and the
# same report on the embedded database: every run must succeed with the same rows.
#
#   bench/server/concurrent_reports.sh BUILD_BIN_DIR [ADVANCES] [RUNS]
#
# Starts a throwaway cluster (scripts/pg-cluster.sh), loads a demo database into it
# (velka-demo-db --server), runs the report RUNS times at once (default 20) and
# prints the wall time of the whole batch and of one embedded run. Figures only.
set -euo pipefail
bin=${1:?usage: concurrent_reports.sh BUILD_BIN_DIR [ADVANCES] [RUNS]}
advances=${2:-5000}
runs=${3:-20}
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=bench/server/cluster.sh
source "$root/bench/server/cluster.sh"
"$bin/velka-demo-db" --out "$work/embedded" --advances "$advances" --seed 7 --date 2024-12-31 >/dev/null
"$bin/velka-demo-db" --out "$work/server" --advances "$advances" --seed 7 --date 2024-12-31 \
  --server "host=$PGHOST port=$PGPORT user=velka_admin dbname=velka_concurrent" >/dev/null

args=(--company 0 --from 2024-01-01 --to 2024-12-31 --base-date 2024-12-31 --pending --compensated)
start=$(date +%s.%N)
"$bin/velka-report" --db "$work/embedded" "${args[@]}" --json "$work/embedded.json" >/dev/null 2>&1
embedded=$(echo "$(date +%s.%N) - $start" | bc)

start=$(date +%s.%N)
pids=()
for i in $(seq 1 "$runs"); do
  "$bin/velka-report" --db "$work/server" "${args[@]}" --json "$work/run$i.json" >/dev/null 2>"$work/run$i.err" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=$((failed + 1))
done
batch=$(echo "$(date +%s.%N) - $start" | bc)

different=0
for i in $(seq 2 "$runs"); do
  cmp -s "$work/run1.json" "$work/run$i.json" || different=$((different + 1))
done
printf 'advances %s: one embedded run %.2f s; %s server runs at once %.2f s; failed %s; outputs differing from the first %s\n' \
  "$advances" "$embedded" "$runs" "$batch" "$failed" "$different"
if ((failed)); then
  for i in $(seq 1 "$runs"); do [[ -s "$work/run$i.err" ]] && { echo "run $i:"; grep -v XDG_RUNTIME "$work/run$i.err" || true; }; done
fi
