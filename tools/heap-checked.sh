#!/usr/bin/env bash
# Runs one test and fails it when a Wine program it started reported a heap
# fault: wine-run copies every program's standard error into the log named
# here, whatever the test does with that stream itself.
# The test's output goes through a file that is followed until the test's
# own process ends: a process that Wine starts on the way (the desktop, a
# service) inherits the streams and may outlive the test, and CTest would
# wait for it on a pipe.
log=$(mktemp)
out=$(mktemp)
export ONDREL_HEAP_LOG=$log
"$@" </dev/null >"$out" 2>&1 &
pid=$!
tail -n +1 -f --pid=$pid "$out" &
follower=$!
wait $pid
status=$?
wait $follower
rm -f "$out"
faults=$(grep -aE ':(err|warn):heap:' "$log" | head -20)
rm -f "$log"
if [ -n "$faults" ]; then
  echo "FAIL: Wine's heap checker reported faults:"
  printf '%s\n' "$faults"
  exit 1
fi
exit $status
