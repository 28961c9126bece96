#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test. It builds in the
# same tree as scripts/run.sh (preset default), so after the run command only what
# that one did not build is compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Compiler cache keyed on paths relative to the checkout, so any clone reuses it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset default
cmake --build --preset default
QT_QPA_PLATFORM=offscreen ctest --preset default -j2
