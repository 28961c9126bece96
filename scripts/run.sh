#!/usr/bin/env bash
# Builds the project, creates the demo ERP database and runs the report on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
echo "(the report program is not built yet)"
