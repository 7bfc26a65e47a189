# Shared by the shell tests of gvzdxf: bash tests/cli/NAME.sh BUILD_DIR SOURCE_DIR.
set -u
export LC_MESSAGES=C  # the system's reasons in the words the tests expect
BUILD_DIR=$(cd "$1" && pwd)
SOURCE_DIR=$(cd "$2" && pwd)
GVZ="$BUILD_DIR/tools/gvzdxf"
EXAMPLES="$SOURCE_DIR/examples"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run CMD...: runs it with stdout in $TMP/out, stderr in $TMP/err, status in $status.
run() {
  "$@" >"$TMP/out" 2>"$TMP/err"
  status=$?
}

# expect STATUS CMD...: runs CMD and fails the test unless it exits with STATUS.
expect() {
  local want=$1
  shift
  run "$@"
  if [ "$status" != "$want" ]; then
    fail "'$*' exited $status, not $want; stderr: $(head -c 600 "$TMP/err")"
  fi
}

# expect_in FILE TEXT: the text (fixed string) is in $TMP/out or $TMP/err.
expect_in() {
  grep -qF -- "$2" "$TMP/$1" || fail "$1 of the last command lacks '$2': $(head -c 600 "$TMP/$1")"
}

finish() {
  if [ "$failures" -eq 0 ]; then
    echo "passed"
    exit 0
  fi
  echo "$failures failure(s)" >&2
  exit 1
}
