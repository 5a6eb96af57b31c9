#!/usr/bin/env bash
# Builds the browser build and runs its tests in Debian's headless Chromium (installing
# emscripten, chromium and the pinned npm packages when missing). The tests compare the page with
# the native programs' headless snapshots, so those are built too, in build-web/native (or the
# folder VELMO_WEB_NATIVE_DIR names).
set -euo pipefail
# Through a link to the script too: the tree is where the script itself is.
root="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
dir="$root/build-web"
native="${VELMO_WEB_NATIVE_DIR:-$dir/native}"
"$root/tools/build_web.sh" "$dir"
cmake --build "$native" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target velmo_programs
cd "$root/tests/web"
npm ci --no-audit --no-fund --loglevel=error
# As many test files at once as there are cores (node's own default is one fewer, so one at a
# time on two cores): their pages spend much of their time waiting on the programs' pace, and on
# two cores two files at once take two thirds of the time. An older Node.js without the setting
# (Debian 12's 18.20 has it) keeps its default.
concurrency=()
if node --test-concurrency=1 -e '' 2>/dev/null; then concurrency=(-- "--test-concurrency=$(nproc)"); fi
VELMO_WEB_SITE="$dir/site" VELMO_NATIVE_BIN="$native/bin" npm test "${concurrency[@]}"
