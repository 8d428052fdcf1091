#!/usr/bin/env bash
# scripts/run.sh on a machine without a display stops before it builds anything, and tells a
# newcomer how to get a virtual display: where xvfb-run is not installed, that scripts/setup.sh
# installs it. Runs run.sh with a PATH holding only the tools it calls before it stops.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
tools="$(mktemp -d)"
trap 'rm -rf "$tools"' EXIT
for t in bash dirname; do ln -s "$(command -v "$t")" "$tools/$t"; done
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs run.sh with no display; its messages go to $out, its exit status to $rc.
run() {
  rc=0
  out="$(env -i PATH="$1" HOME="$tools" "$tools/bash" "$repo/scripts/run.sh" 2>&1)" || rc=$?
}

run "$tools"
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
grep -q "xvfb-run -a bash scripts/run.sh" <<<"$out" || fail "no virtual display advised: $out"
grep -q "bash scripts/setup.sh" <<<"$out" || fail "setup.sh not named while xvfb-run is missing: $out"

# Where xvfb-run is installed, the advice is the command alone.
printf '#!/bin/sh\nexit 0\n' >"$tools/xvfb-run"
chmod +x "$tools/xvfb-run"
run "$tools"
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
grep -q "xvfb-run -a bash scripts/run.sh" <<<"$out" || fail "no virtual display advised: $out"
if grep -q "setup.sh" <<<"$out"; then fail "setup.sh named though xvfb-run is installed: $out"; fi
echo "ok"
