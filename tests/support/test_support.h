// Shared test helpers: an in-process headless machine, and running the built programs from
// outside through the headless host, reading back their snapshots.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "display/page_image.h"
#include "display/palette.h"

namespace velmo::testing {

// Names parameterised cases after their `name` member.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

// A headless machine bound as current for the test's lifetime.
class HeadlessMachine {
 public:
  explicit HeadlessMachine(const std::vector<ScriptedKey>& keys = {}, const Settings& settings = {});
  Machine& machine() { return machine_; }
  Display& display() { return machine_.display; }

 private:
  static Settings WithKeys(Settings settings, const std::vector<ScriptedKey>& keys);
  Machine machine_;
  MachineBinding binding_;
};

// Mode 12 or 9 set on the current machine, ready to draw.
void EnterGraphicsMode(int mode);

// What a program run from outside ended with and wrote.
struct CapturedRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string output;
  std::string errors;
};

// Runs `command` (build/bin/<command[0]> and its arguments) in `directory` with `environment`
// added: standard input from /dev/null, standard output and error captured.
CapturedRun RunCaptured(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment,
                        const std::string& directory);

struct ProgramRun {
  int exitStatus = -1;
  std::string standardError;
};

// Runs build/bin/<program> in `workDirectory` with VELMO_HOST=headless plus `environment`.
ProgramRun RunHeadless(const std::string& program, const std::map<std::string, std::string>& environment,
                       const std::string& workDirectory);

// A fresh empty directory in this process's own temporary folder, which goes when the process
// ends: files put beside it go too.
std::string MakeTempDirectory(const std::string& name);
// A path named `name` directly in that folder: short enough for a socket's address.
std::string ProcessTempPath(const std::string& name);

std::string ReadFile(const std::string& path);
// Rows of a text snapshot: first the characters, then the attributes (the empty line dropped).
struct TextSnapshotRows {
  std::vector<std::string> characters;
  std::vector<std::string> attributes;
};
TextSnapshotRows ReadTextSnapshot(const std::string& path);
TextSnapshotRows ReadTextSnapshotRows(const std::string& text);
// A PNG read back whole: header, palette, text chunks (key, text) and, when it is 8-bit indexed,
// its colour indices (fails the test if it cannot be read).
struct PngRead {
  bool ok = false;
  int colourType = -1;
  int bitDepth = 0;
  std::vector<Rgb> palette;
  std::vector<std::pair<std::string, std::string>> texts;
  IndexedImage image;
};
PngRead ReadPng(const std::string& path);
// A snapshot read back as colour indices; fails the test unless it is one: 8-bit indexed, a
// page's or the monitor's size, the VGA's 16 default colours as its palette, no text chunks, no
// index past 15.
IndexedImage ReadIndexedPng(const std::string& path);

// Brings `picture` up to `display` as the services do before they show it to a host.
inline const VisiblePicture& PictureOf(VisiblePicture& picture, const Display& display) {
  picture.Update(display, BlinkPhase{});
  return picture;
}

}  // namespace velmo::testing
