# Sourced by the server benchmarks (bash, set -euo pipefail, $root the checkout):
# a work folder ($work) and a throwaway PostgreSQL cluster ($cluster, its libpq
# environment loaded), both removed when the script exits, however it exits.
work=$(mktemp -d)
cluster=""
cleanup() {
  [[ -n "$cluster" ]] && bash "$root/scripts/pg-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cluster=$(bash "$root/scripts/pg-cluster.sh" start)
# shellcheck disable=SC1091
source "$cluster/env"
