# Sourced first by the tools that run Wine: re-runs the calling script, once,
# with address space randomization off for it and everything it starts.
# With randomization on, Wine's loader now and then loses a new process while
# it starts (CreateProcess fails with 1359, a program started from Linux never
# gets going): about one start in 6,000 under load here, none in 36,000 with
# the same layout each time.
if [ -z "${ONDREL_FIXED_LAYOUT:-}" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  export ONDREL_FIXED_LAYOUT=1
  exec setarch "$(uname -m)" -R "$0" "$@"
fi
