#!/usr/bin/env bash
# Builds the programs for the browser with Debian's emscripten (installed when missing)
# into build-web/site, ready to serve with tools/serve_web.py: the build with threads, and the
# one without (ASYNCIFY, in site/single/) that the page uses when served without the isolation
# headers. velmo3's font file is made first by the native font tool (in build-web/native, or the
# folder VELMO_WEB_NATIVE_DIR names) and shipped in the site as velmo.qbf.
# Usage: tools/build_web.sh [DIR]
set -euo pipefail
# Through a link to the script too: the tree is where the script itself is.
root="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
dir="${1:-$root/build-web}"
native="${VELMO_WEB_NATIVE_DIR:-$dir/native}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
"$root/tools/install-deps" build
"$root/tools/install-deps" web

# The settings of tools/test-package's build, so that one folder can serve both: the test command
# builds the native programs once for the page's tests and the package.
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELMO_BUILD_TESTS=OFF -DVELMO_BUILD_BENCH=OFF -DVELMO_WERROR="${VELMO_WERROR:-OFF}" >/dev/null
cmake --build "$native" -j "$jobs" --target velmo_shipped_font

# emscripten's optimising link steps load acorn and friends from Debian's node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELMO_WEB_FONT="$native/share/velmo.qbf" -DVELMO_WERROR="${VELMO_WERROR:-OFF}" >/dev/null
cmake --build "$dir" -j "$jobs"
emcmake cmake -S "$root" -B "$dir/single" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELMO_WEB_THREADS=OFF -DVELMO_SITE_DIR="$dir/site/single" -DVELMO_WERROR="${VELMO_WERROR:-OFF}" >/dev/null
cmake --build "$dir/single" -j "$jobs"
echo "The site is in $dir/site: serve it with tools/serve_web.py $dir/site"
