#!/usr/bin/env bash
# Builds the Debian packages from the tree of preset PRESET (default: default, already
# built), checks them with lintian (no errors), unpacks them into an empty folder with
# dpkg-deb -x and runs the programs from there with the build tree moved out of reach:
# versions, help, a demo database and its report as a PDF; renders the manual pages.
#   scripts/package-check.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
tree=build/$preset

cmake --build --preset "$preset" --target packages
packages=("$tree"/packages/*.deb)
echo "packages: ${packages[*]}"
lintian --fail-on error --tag-display-limit 0 "${packages[@]}"

work=$(mktemp -d)
away="$tree.packaged-away"
restore() {
  if [[ -d "$away" ]]; then mv "$away" "$tree"; fi
  rm -rf "$work"
}
trap restore EXIT
root="$work/root"
for deb in "${packages[@]}"; do
  dpkg-deb -x "$deb" "$root"
done
# Nothing of the build tree may be needed: it is moved away while the programs run.
mv "$tree" "$away"

bin="$root/usr/bin"
run() { env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8 "$@"; }
for program in velka-report velka-host velka-sql velka-admin velka-demo-db; do
  run "$bin/$program" --version
  run "$bin/$program" --help > "$work/help.txt"
  grep -q -- '--' "$work/help.txt"
  # Every library the program loads is the system's or the package's own.
  if run ldd "$bin/$program" | grep -E 'not found|/build/'; then
    echo "package-check: $program does not find its libraries in the package" >&2
    exit 1
  fi
done
run "$bin/velka-demo-db" --out "$work/demo" --advances 300 --seed 7
run "$bin/velka-report" --db "$work/demo" --quiet --compensated --pending --from 01/01/2000 --pdf "$work/report.pdf"
# The host program finds the plug-in in the private folder and binds it to its session.
run "$bin/velka-host" --db "$work/demo" --sync-only
pdftotext "$work/report.pdf" "$work/report.txt"
grep -q "Adiantamento" "$work/report.txt"
echo "report of the demo database: $(pdfinfo "$work/report.pdf" | grep Pages)"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err")
  if [[ -s "$work/man.err" ]] || ! grep -q "$(basename "$page" .1.gz)" <<<"$out"; then
    echo "package-check: manual page $page does not render cleanly:" >&2
    cat "$work/man.err" >&2
    exit 1
  fi
done
echo "package-check: $(ls "$root"/usr/share/man/man1 | wc -l) manual pages render"
