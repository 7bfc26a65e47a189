# A save that fails says the system's reason: a name over 255 bytes, a loop of symbolic
# links, a folder that may not be written, a full disk (a small tmpfs, where this machine
# lets a test mount one).
source "$(dirname "$0")/helpers.bash"
plan="$EXAMPLES/floorplan.dxf"

# expect_reason OUT REASON: converting the floor plan into OUT fails with REASON, and
# leaves nothing behind.
expect_reason() {
  local out=$1 reason=$2
  shift 2
  expect 1 "$@" "$GVZ" convert "$plan" "$out"
  expect_in err "gvzdxf: $out: save failed: cannot write the file: $reason (error 6)"
}

expect_reason "$TMP/$(printf 'n%.0s' $(seq 1 256)).dxf" "file name too long"

ln -s loop-b "$TMP/loop-a"
ln -s loop-a "$TMP/loop-b"
expect_reason "$TMP/loop-a" "too many levels of symbolic links"

# Root may write any folder: the folder is tried as another user then.
mkdir "$TMP/read-only"
chmod 0555 "$TMP/read-only"
as=()
if [ "$(id -u)" = 0 ]; then
  chmod 0755 "$TMP"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
expect_reason "$TMP/read-only/plan.dxf" "permission denied" "${as[@]}"
[ -z "$(ls -A "$TMP/read-only")" ] || fail "a refused save left a file in the folder"

mkdir "$TMP/full"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=16k tmpfs "$TMP/full" 2>/dev/null; then
  expect_reason "$TMP/full/plan.dxf" "no space left on device"
  [ -z "$(ls -A "$TMP/full")" ] || fail "a save that filled the disk left a file"
  umount "$TMP/full"
else
  echo "save_reasons: no tmpfs can be mounted here; the full disk is not tried"
fi

finish
