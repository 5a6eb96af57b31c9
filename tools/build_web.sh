#!/usr/bin/env bash
# Builds the three programs for the browser with Debian's emscripten (installed when missing)
# into build-web/site, ready to serve with tools/serve_web.py. Usage: tools/build_web.sh [DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-web}"
"$root/tools/install-deps" web
# emscripten's optimising link steps load acorn and friends from Debian's node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" -j "$(nproc)"
echo "The site is in $dir/site: serve it with tools/serve_web.py $dir/site"
