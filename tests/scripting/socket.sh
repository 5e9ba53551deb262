#!/usr/bin/env bash
# Runs the socket tests under Wine against our test peers on 127.0.0.1.
# Usage: socket.sh TEST.exe WORKDIR
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../support/with_test_server.sh" "$here/socket_server.py" 240 ONDREL_SOCK "$@"
