# The plug-in has no mutable state of its own: its library's writable sections hold only
# what the compiler's runtime puts there (exception references, the module handle, the
# init flag), so calls on different threads can share nothing through it.
source "$(dirname "$0")/helpers.bash"

if grep -q 'GVZ_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  finish  # the sanitizers add writable data of their own
fi
objdump -t "$BUILD_DIR/libGvzDxf.so" |
  awk '$4 == ".data" || $4 == ".bss" || $4 == ".tdata" || $4 == ".tbss" { print $4, $NF }' |
  grep -vE ' (DW\.ref\..*|__dso_handle|__TMC_END__|completed\.[0-9]+)$' > "$TMP/own"
[ -s "$TMP/own" ] && fail "the plug-in has writable data of its own: $(tr '\n' ' ' < "$TMP/own")"
finish
