#!/usr/bin/env bash
# velka-report --json on the embedded database and on a PostgreSQL server, same demo
# data (same seed), over a table of filter sets: the two outputs of each set must be
# equal byte for byte.
#
#   bench/server/compare_engines.sh BUILD_BIN_DIR [ADVANCES] [SEED]
#
# Starts a throwaway cluster (scripts/pg-cluster.sh), writes a demo database and loads
# it into the cluster (velka-demo-db --server), then runs each filter set twice: on a
# copy of the folder whose settings file names no server, and on the same copy with
# --server. Prints, per set, the rows of the main statement, the document lines of
# the analytic report, both run times and whether the outputs are equal; keeps the
# outputs of a set that differs (KEEP=DIR keeps them all). Exit status 1 when any
# set differs. Figures only: the numbers are no pass/fail.
set -euo pipefail
bin=${1:?usage: compare_engines.sh BUILD_BIN_DIR [ADVANCES] [SEED]}
bin=$(cd "$bin" && pwd)
advances=${2:-5000}
seed=${3:-7}
root=$(cd "$(dirname "$0")/../.." && pwd)
keep=${KEEP:-}
# shellcheck source=bench/server/cluster.sh
source "$root/bench/server/cluster.sh"
start=$(date +%s.%N)
"$bin/velka-demo-db" --out "$work/demo" --advances "$advances" --seed "$seed" --date 2024-12-31 \
  --server "host=$PGHOST port=$PGPORT user=velka_admin dbname=velka_compare" >/dev/null
printf 'demo of %s advances (seed %s) written and loaded in %.1f s\n' "$advances" "$seed" \
  "$(echo "$(date +%s.%N) - $start" | bc)"
server=$(sed -n 's/^server=//p' "$work/demo/velka.ini" | sed 's/^"\(.*\)"$/\1/')
# The embedded side: the same folder and credentials, its settings file naming no server.
cp -a "$work/demo" "$work/embedded"
sed -i '/^server=/d' "$work/embedded/velka.ini"

sql() {
  "$bin/velka-sql" --db "$work/embedded" --csv -e "$1" | sed -n 2p
}
busiest=$(sql "SELECT CODIGO_FORNECEDOR FROM (SELECT CODIGO_FORNECEDOR, COUNT(*) N FROM VELKA_FIN.TITULO_PAGAR
  WHERE ORIGEM = 'A' GROUP BY CODIGO_FORNECEDOR) ORDER BY N DESC, CODIGO_FORNECEDOR")
networked=$(sql "SELECT MIN(F.CODIGO_FORNECEDOR) FROM VELKA_MAT.FORNECEDOR F, VELKA_FIN.TITULO_PAGAR TP
  WHERE TP.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR AND TP.ORIGEM = 'A' AND F.CGC <> F.CGC_MATRIZ")
account=$(sql "SELECT CODIGO_EMPENHO FROM (SELECT C.CODIGO_EMPENHO, COUNT(*) N FROM VELKA_FIN.CUSTO_TITULO_PAGAR C,
  VELKA_GER.EMPENHO E WHERE E.CODIGO_EMPENHO = C.CODIGO_EMPENHO AND E.ATIVO = 1
  GROUP BY C.CODIGO_EMPENHO) ORDER BY N DESC, CODIGO_EMPENHO")

year="--from 2024-01-01 --to 2024-12-31 --base-date 2024-12-31"
both="--pending --compensated"
sets=(
  "--company 0 $year $both"
  "--company 0 --order alphabetical $year $both"
  "--company 0 --form synthetic $year $both"
  "--company 0 --form synthetic --order alphabetical $year $both"
  "--company 0 --from 2023-10-01 --to 2024-12-31 --base-date 2024-06-30 $both"
  "--company 1 --pending --from 2023-10-01 --to 2024-06-30 --base-date 2024-03-31"
  "--company 2 --compensated $year"
  "--company 3 --form synthetic --compensated --from 2024-04-01 --to 2024-06-30 --base-date 2024-05-15"
  "--company 0 --supplier $busiest $year $both"
  "--company 0 --supplier $networked --network $year $both"
  "--company 0 --supplier $networked --network --form synthetic $year $both"
  "--company 0 --account $account $year $both"
  "--company 0 --account $account --form synthetic --pending $year"
)

# Rows of the main statement and document lines of a JSON output.
counts() {
  python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(len(d["rows"]), sum(len(v) for v in d.get("documents", {}).values()))' "$1"
}
seconds() {
  local s
  s=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; return 1; }
  echo "$(date +%s.%N) - $s" | bc
}

differing=0
total_embedded=0
total_server=0
printf '%-3s %7s %7s %9s %9s  %-6s %s\n' set rows lines embedded server equal filters
for i in "${!sets[@]}"; do
  # shellcheck disable=SC2206
  filters=(${sets[$i]})
  e="$work/e$i.json"
  s="$work/s$i.json"
  te=$(seconds "$bin/velka-report" --quiet --db "$work/embedded" "${filters[@]}" --json "$e")
  ts=$(seconds "$bin/velka-report" --quiet --db "$work/embedded" --server "$server" "${filters[@]}" --json "$s")
  total_embedded=$(echo "$total_embedded + $te" | bc)
  total_server=$(echo "$total_server + $ts" | bc)
  read -r rows lines < <(counts "$e")
  read -r srows slines < <(counts "$s")
  if cmp -s "$e" "$s"; then
    equal=yes
  else
    equal=NO
    differing=$((differing + 1))
    rows="$rows/$srows"
    lines="$lines/$slines"
    mkdir -p "${keep:-$PWD/compare-engines-diff}"
    cp "$e" "${keep:-$PWD/compare-engines-diff}/embedded$i.json"
    cp "$s" "${keep:-$PWD/compare-engines-diff}/server$i.json"
  fi
  if [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    cp "$e" "$keep/embedded$i.json"
    cp "$s" "$keep/server$i.json"
  fi
  printf '%-3s %7s %7s %8.2fs %8.2fs  %-6s %s\n' "$i" "$rows" "$lines" "$te" "$ts" "$equal" "${sets[$i]}"
done
printf 'advances %s: %s filter sets, %s differing; report time embedded %.1f s, server %.1f s\n' \
  "$advances" "${#sets[@]}" "$differing" "$total_embedded" "$total_server"
((differing == 0))
