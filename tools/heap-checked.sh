#!/usr/bin/env bash
# Runs one test and fails it when a Wine program it started reported a heap
# fault: wine-run copies every program's standard error into the log named
# here, whatever the test does with that stream itself.
log=$(mktemp)
export ONDREL_HEAP_LOG=$log
"$@"
status=$?
faults=$(grep -aE ':(err|warn):heap:' "$log" | head -20)
rm -f "$log"
if [ -n "$faults" ]; then
  echo "FAIL: Wine's heap checker reported faults:"
  printf '%s\n' "$faults"
  exit 1
fi
exit $status
