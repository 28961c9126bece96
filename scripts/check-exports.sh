#!/usr/bin/env bash
# Checks what the engine library (libvelka_db.so) exports against its interface:
# every symbol of its dynamic table must belong to a public class or be a public
# function listed below. Prints every other symbol and exits 1.
#
#   scripts/check-exports.sh
#       configures build/exports without tests and benchmarks, builds only the
#       engine library there and checks it (what CI runs)
#   scripts/check-exports.sh LIBRARY [--test-exports] [--users FILE...]
#       checks a library already built; --test-exports: a build with tests, in
#       which the internals the tests reach into may be exported too.
#       --users: programs and libraries of the product (not tests) linked to it,
#       which may take from it only its interface, never a test-only export (a
#       build without tests would not link them); files not built are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

# The engine's interface (VELKA_DB_EXPORT). A class or namespace allows all its
# members, its vtable and its type information.
public_scopes=(
  velka::db::Engine
  velka::db::Session
  velka::db::TDatabase
  velka::db::TQuery
  velka::db::TField
  velka::db::TParam
  velka::db::QueryTableModel
  velka::db::EDatabaseError
  velka::db::EmbeddedSession
  velka::db::EmbeddedDriver
  velka::db::StatementProgress
  velka::db::fieldvalue
  velka::db::sql::Token
)
public_functions=(
  velka::db::fieldTypeName
  velka::db::dateTimeToDbText
  velka::db::dateTimeFromDbText
  velka::db::parseDbDateTime
  velka::db::parseParamNames
  velka::db::unescapeColons
  velka::db::registerEmbeddedDriver
  velka::db::embeddedDriver
  velka::db::isServerAddress
  velka::db::pgDialectSql
  velka::db::sql::tokenize
  velka::db::tuneProgramProcess
  velka::db::setStatementTimeLimit
  velka::db::setRowMemoryCeiling
  velka::db::statementTextError
)
# Internals exported only in a build with tests (VELKA_DB_TEST_EXPORT).
test_scopes=(
  velka::db::OracleAdapter
  velka::db::Translation
  velka::db::FaultInjection
  velka::db::UnionSplit
)
test_functions=(
  velka::db::toPostgresText
  velka::db::splitUnionAll
  velka::db::testhooks::setFetchHook
  velka::db::serverRoleSteps
)

usage() { echo "usage: $0 [LIBRARY [--test-exports] [--users FILE...]]" >&2; exit 2; }
library=""
test_exports=0
users=()
in_users=0
for arg in "$@"; do
  case $arg in
    --test-exports) test_exports=1; in_users=0 ;;
    --users) in_users=1 ;;
    -*) usage ;;
    *) if (( in_users )); then users+=("$arg"); elif [[ -z $library ]]; then library=$arg; else usage; fi ;;
  esac
done

if [[ -z $library ]]; then
  (( test_exports == 0 && ${#users[@]} == 0 )) || usage
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S . -B build/exports -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKA_WERROR=ON \
    -DVELKA_BUILD_TESTS=OFF -DVELKA_BUILD_BENCH=OFF >/dev/null
  cmake --build build/exports --target velka_db
  library=build/exports/bin/libvelka_db.so
fi
[[ -f $library ]] || { echo "$library: no such file" >&2; exit 2; }

# allowed NAME [test]: NAME (demangled, without its parameter list) is a member
# of a public scope or a public function; with "test", also of a test-only one.
allowed() {
  local name=$1 item
  local scopes=("${public_scopes[@]}") functions=("${public_functions[@]}")
  if [[ ${2:-} == test ]]; then
    scopes+=("${test_scopes[@]}")
    functions+=("${test_functions[@]}")
  fi
  for item in "${scopes[@]}"; do
    [[ $name == "$item" || $name == "$item"::* ]] && return 0
  done
  for item in "${functions[@]}"; do
    [[ $name == "$item" ]] && return 0
  done
  return 1
}

# noise NAME: what the compiler exports along with the types it is made of, not
# a name of ours: instantiations of the standard library's and Qt's templates
# (their visibility is that of their arguments, so they carry only exported
# types); the standard library's inline helpers (__gnu_cxx) and Qt's inline
# members and type information that a build without optimisation emits (Qt's
# classes are exported ones); the type information of function types that
# clang's function sanitizer adds (the sanitizer and fuzz builds).
noise() {
  local name=$1 symbol=$2
  [[ $name == std::* || $name == __gnu_cxx::* || $name =~ ^(Q[A-Z][A-Za-z0-9_]*|Qt[A-Za-z]*)(::.*)?$ ]] && return 0
  [[ $symbol =~ ^typeinfo\ (name\ )?for\ .*\)$ ]]
}

# entities: each SYMBOL (demangled) -> the qualified name it is about: template
# arguments, parenthesised parts (parameter lists, decltype), ABI tags and
# trailing qualifiers dropped, then the last word (past a return type,
# "typeinfo for ", "vtable for ", "non-virtual thunk to ", ...).
entities() {
  sed -e ':a' -e 's/<[^<>]*>//g' -e 'ta' -e ':b' -e 's/([^()]*)//g' -e 'tb' -e 's/\[abi:[^]]*\]//g' \
      -e 's/\( \(const\|volatile\|&&\|&\|noexcept\)\)*[[:space:]]*$//' -e 's/.* //'
}

# symbols FILE [nm options]: the demangled names of FILE's dynamic table that
# another module can bind to (local entries, such as the coverage sections'
# bounds a sanitizer build's linker may add, are left out). The sanitizer build
# adds an ODR indicator for each exported variable; it is checked as the
# variable it stands for.
symbols() {
  local file=$1
  shift
  nm -D "$@" "$file" | grep -E '^ *[0-9a-f]* [A-Zuvw] ' | sed 's/^ *[0-9a-f]* [A-Za-z] //' \
    | sed 's/^__odr_asan\./ODR indicator for /' | c++filt
}

scope=""
(( test_exports )) && scope=test
exported=$(symbols "$library" --defined-only)
count=0
offending=()
while IFS=$'\t' read -r name symbol; do
  count=$((count + 1))
  if ! allowed "$name" $scope && ! noise "$name" "$symbol"; then
    offending+=("$symbol")
  fi
done < <(paste <(entities <<< "$exported") <(printf '%s\n' "$exported"))

status=0
if (( ${#offending[@]} )); then
  echo "$library exports $count symbols; these ${#offending[@]} are not part of the engine's interface" \
       "(scripts/check-exports.sh lists it):"
  printf '  %s\n' "${offending[@]}"
  status=1
else
  echo "exports: $library exports $count symbols, all of the engine's interface"
fi

# What the product's programs and plug-in take from the engine.
for user in "${users[@]}"; do
  if [[ ! -f $user ]]; then
    echo "users: $user not built, not checked"
    continue
  fi
  imported=$(symbols "$user" --undefined-only | grep 'velka::db::' || true)
  taken=()
  while IFS=$'\t' read -r name symbol; do
    [[ -n $name ]] || continue
    allowed "$name" || taken+=("$symbol")
  done < <(paste <(entities <<< "$imported") <(printf '%s\n' "$imported"))
  if (( ${#taken[@]} )); then
    echo "$user takes from the engine what is not part of its interface:"
    printf '  %s\n' "${taken[@]}"
    status=1
  else
    echo "users: $user takes only the engine's interface"
  fi
done
exit $status
