# Sourced by the screenshot tests: starting a demo program under Wine with
# its event log and stop file, waiting, and comparing screenshot pixels.
# Set out (the output folder) before sourcing; it is emptied here.
rm -rf "$out"; mkdir -p "$out"
log="$out/events.log"; stop="$out/stop"; shot="$out/screen.png"
: >"$log"

# start_demo PROGRAM: runs it with the log and the stop file, in the
# background; it is told to stop, and waited for, when the script exits.
start_demo() {
  "$ONDREL_BINARY_DIR/wine-run" "$1" "$(winepath -w "$log")" "$(winepath -w "$stop")" </dev/null >"$out/demo.out" 2>&1 &
  pid=$!
  trap finish EXIT
}
# Waits for the demo's first line ($1: its pattern); says what became of the
# demo when it never came.
demo_ready() {
  within 60 grep -q "$1" "$log" && return 0
  if kill -0 $pid 2>/dev/null; then echo "the demo did not start within 60 s"
  else
    local rc=0; wait $pid || rc=$?
    echo "the demo ended with $rc before it was ready"
  fi
  tail -5 "$out/demo.out"
  return 1
}
finish() { touch "$stop"; timeout 20 tail --pid=$pid -f /dev/null || kill $pid 2>/dev/null || true; }

# Waits up to $1 seconds for the command that follows to succeed.
within() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.1
  done
}

# rgb PICTURE X Y: the pixel's channels, 0 to 255.
rgb() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
# near X Y R G B: the screenshot's pixel is within 12 of (R, G, B).
near() {
  local got r g b d; got=$(rgb "$shot" "$1" "$2"); read -r r g b <<<"$got"
  for d in $((r - $3)) $((g - $4)) $((b - $5)); do
    [ ${d#-} -le 12 ] || { echo "pixel ($1, $2) is ($got), expected ($3 $4 $5)"; return 1; }
  done
}
