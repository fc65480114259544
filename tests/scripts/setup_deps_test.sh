#!/usr/bin/env bash
# scripts/setup-deps as a user who is not root on a machine without sudo:
# it must say what to install, not die on a missing command. The user and
# the missing sudo are faked through PATH; nothing is installed.
set -euo pipefail
SCRIPT="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/bin"
for tool in bash dpkg-query grep; do ln -s "$(command -v "$tool")" "$WORK/bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$WORK/bin/id"
chmod +x "$WORK/bin/id"
rc=0
PATH="$WORK/bin" bash "$SCRIPT" yt-no-such-package bash >"$WORK/out" 2>&1 || rc=$?
fail() { echo "FAILED: $1"; cat "$WORK/out"; exit 1; }
[ "$rc" -ne 0 ] || fail "it succeeded without installing"
grep -q 'command not found' "$WORK/out" && fail "a command was missing"
grep -q 'apt-get install yt-no-such-package$' "$WORK/out" || fail "it did not name what to install"
grep -q 'as root' "$WORK/out" || fail "it did not say to run it as root"
# Nothing missing: nothing to ask for, whoever runs it.
PATH="$WORK/bin" bash "$SCRIPT" bash >"$WORK/out" 2>&1 || fail "it failed with nothing missing"
echo "setup-deps without root and sudo: passed"
