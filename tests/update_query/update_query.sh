#!/usr/bin/env bash
# Runs the update-query test under Wine against our test update server on
# 127.0.0.1. Usage: update_query.sh TEST.exe WORKDIR [gtest arguments...]
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../support/with_test_server.sh" "$here/update_server.py" 150 ONDREL_UQ "$@"
