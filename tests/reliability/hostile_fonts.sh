#!/usr/bin/env bash
# Measures how long DrawFontText takes on hostile fonts (fuzz/make_corpus.py --fonts), natively,
# with velmo3's title and with a text of every code from 0 to 255; also a whole velmo3 run.
#   tests/reliability/hostile_fonts.sh [build dir, default build]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/fuzz/make_corpus.py" --fonts "$work/fonts"

# A driver of its own: DrawFontText called once on a headless mode-12 display, timed.
cat >"$work/draw.cpp" <<'CPP'
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include "errors.h"
#include "font.h"
#include "hosts/headless/host.h"
#include "machine/machine.h"
#include "screen.h"
int main(int, char** argv) {
  std::string text = argv[2];
  if (text == "every-code") {
    text.clear();
    for (int code = 0; code < 256; ++code) text += static_cast<char>(code);
  }
  velmo::Settings settings;
  velmo::Machine machine("draw", std::make_unique<velmo::HeadlessHost>(std::vector<velmo::ScriptedKey>{}), settings);
  velmo::MachineBinding binding(machine);
  velmo::SetScreenMode(12);
  velmo3::OpenFontFile(argv[1], 1);
  std::string outcome = "drawn";
  const auto start = std::chrono::steady_clock::now();
  try {
    velmo3::DrawFontText(text, 25, 3, 15, 1);
  } catch (const velmo::ProgramError& error) {
    outcome = error.what();
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%9.1f ms  %s\n", took.count(), outcome.c_str());
}
CPP
${CXX:-c++} -std=c++20 -O2 -I"$root/services" -I"$root/velmo3" "$work/draw.cpp" -o "$work/draw" \
  "$build/velmo3/libvelmo3_routine.a" "$build/services/libvelmo_core.a" -lpng

printf '%-24s %-16s %s\n' font text "DrawFontText"
for font in "$work"/fonts/*.qbf; do
  for text in "Press Q to end" every-code; do
    printf '%-24s %-16s %s\n' "$(basename "$font" .qbf)" "$text" "$("$work/draw" "$font" "$text")"
  done
done

echo
printf '%-24s %s\n' font "whole velmo3 run (VELMO_KEYS=1:q)"
for font in "$work"/fonts/*.qbf; do
  mkdir -p "$work/run" && cp "$font" "$work/run/velmo.qbf"
  start=$(date +%s%N)
  status=0
  (cd "$work/run" && VELMO_HOST=headless VELMO_KEYS=1:q "$build/bin/velmo3" 2>/dev/null) || status=$?
  printf '%-24s %6d ms  status %d\n' "$(basename "$font" .qbf)" $(( ($(date +%s%N) - start) / 1000000 )) "$status"
done
