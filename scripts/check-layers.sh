#!/usr/bin/env bash
# Checks that the layers point one way: a folder includes headers from, and links
# targets of, only itself and the folders of lower layers. Prints every offending
# include or link and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# Folder and layer, lowest first. Folders of one layer do not use each other.
layers=(
  "platform/core 0"
  "platform/ui 1"  "platform/db 1"
  "platform/xlsx 2" "platform/report 2"
  "erp 3"
  "datamodule 4" "controls 4" "translations 4"
  "forms 5"
  "errors 6" "lookup 6"
  "reports 7"
  "plugin 8"
  "host 9" "erp/tools 9" "reports/tools 9"
  "tests 10"
  "bench 11" "fuzz 11"
)

declare -A rank
for entry in "${layers[@]}"; do
  rank[${entry% *}]=${entry#* }
done

# folder_of PATH: sets REPLY to the longest folder of the table that PATH lies in
# (empty: none). No subshell: it runs once per include of the tree.
folder_of() {
  local path=$1 folder
  REPLY=""
  for folder in "${!rank[@]}"; do
    if [[ $path == "$folder"/* && ${#folder} -gt ${#REPLY} ]]; then REPLY=$folder; fi
  done
}
# allowed FROM TO: FROM may use TO.
allowed() {
  [[ $1 == "$2" ]] || (( ${rank[$2]} < ${rank[$1]} ))
}

status=0

# Includes: every quoted #include of every source file, read in one pass.
while IFS= read -r line; do
  file=${line%%:*}
  folder_of "$file"
  from=$REPLY
  [[ -n $from ]] || continue
  header=${line#*:}
  folder_of "$header"
  to=$REPLY
  [[ -n $to ]] || continue
  if ! allowed "$from" "$to"; then
    echo "$file includes $header ($from may not use $to)"
    status=1
  fi
done < <(git ls-files -z '*.cpp' '*.h' | xargs -0 sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/; T; F; p' |
         paste -d: - -)

# Links: the folder that defines each of our targets, then every target_link_libraries.
declare -A target_folder
while IFS= read -r cmake; do
  dir=$(dirname "$cmake")
  for t in $(sed -n 's/^[[:space:]]*add_\(library\|executable\)(\([A-Za-z0-9_.-]*\).*/\2/p' "$cmake"); do
    folder_of "$dir/x"
    target_folder[$t]=$REPLY
  done
done < <(git ls-files '*CMakeLists.txt')

while IFS= read -r cmake; do
  folder_of "$(dirname "$cmake")/x"
  from=$REPLY
  [[ -n $from ]] || continue
  # Join continued lines, then take the arguments of every target_link_libraries.
  while IFS= read -r args; do
    for t in $args; do
      to=${target_folder[$t]:-}
      [[ -n $to ]] || continue
      if ! allowed "$from" "$to"; then
        echo "$cmake links $t ($from may not use $to)"
        status=1
      fi
    done
  done < <(tr '\n' ' ' < "$cmake" | grep -o 'target_link_libraries([^)]*)' | sed 's/^target_link_libraries(//; s/)$//')
done < <(git ls-files '*CMakeLists.txt')

if (( status == 0 )); then echo "layers: every include and link points down"; fi
exit $status
