#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test, on both database
# engines. It builds in the same tree as scripts/run.sh (preset default), so after the
# run command only what that one did not build is compiled.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Compiler cache keyed on paths relative to the checkout, so any clone reuses it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Precompiled headers go through the cache too.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# The server engine's tests run too, on a throwaway PostgreSQL cluster that the test run
# starts and stops itself (scripts/pg-cluster.sh); no server is needed beforehand.
cmake --preset default -DVELKA_SERVER_TESTS=ON
cmake --build --preset default
QT_QPA_PLATFORM=offscreen ctest --preset default -j2
