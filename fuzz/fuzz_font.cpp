// Fuzz target for velmo3's font file: arbitrary font bytes opened with OpenFontFile and a text
// from the input drawn with DrawFontText on a mode-12 headless display. An error ending is a
// normal outcome; a crash, a sanitizer report, a hang or a changed font file is a fault.
//
// Input: [text length][x low][x high][y low][y high][colour][text ...][font file bytes ...], of
// whose text the first four characters are drawn, at y taken modulo 4096 less 2048. No font bytes at all means no font file: the
// open must create it empty.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cpu_time_limit.h"
#include "errors.h"
#include "font.h"
#include "hosts/headless/host.h"
#include "machine/machine.h"
#include "screen.h"

namespace {

// A glyph can cost up to 32767 record reads and lines (about 0.1 s with the sanitizers), so only
// the text's first characters are drawn, for every input to end well within one second.
constexpr std::size_t kLongestText = 4;
// y from -2048 to 2047: a run whose 16 rows wrap past 32767 is a line of 65536 pixels, walked
// pixel by pixel; velmo3 draws at y = 3, where only a columnWords of 2048 or more reaches the
// wrap, a few times per glyph. A y near 32767 would put one in every column.
constexpr int kYRange = 4096;
constexpr std::size_t kHeaderBytes = 6;
constexpr velmo::Int16 kFontFileNumber = 1;

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_font: %s\n", what);
  std::abort();
}

// One folder per fuzzing process, so that parallel jobs never share a font file.
const std::filesystem::path& FontPath() {
  static const std::filesystem::path path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-fuzz-font-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr, "cannot make a temporary folder");
    return std::filesystem::path(pattern) / "velmo.qbf";
  }();
  return path;
}

struct FuzzCase {
  std::string text;
  velmo::Int16 x = 0;
  velmo::Int16 y = 0;
  velmo::Int16 colour = 0;
  std::string font;
};

FuzzCase Split(const std::uint8_t* data, std::size_t size) {
  std::string header(reinterpret_cast<const char*>(data), std::min(size, kHeaderBytes));
  header.resize(kHeaderBytes, '\0');
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(header[at]); };
  FuzzCase fuzzCase;
  fuzzCase.x = static_cast<velmo::Int16>(byte(1) | byte(2) << 8);
  fuzzCase.y = static_cast<velmo::Int16>((byte(3) | byte(4) << 8) % kYRange - kYRange / 2);
  fuzzCase.colour = static_cast<velmo::Int16>(byte(5) & 0x0F);
  const std::size_t rest = size > kHeaderBytes ? size - kHeaderBytes : 0;
  const std::size_t textLength = std::min(static_cast<std::size_t>(byte(0)), rest);
  const char* text = reinterpret_cast<const char*>(data) + kHeaderBytes;
  fuzzCase.text.assign(text, std::min(textLength, kLongestText));
  fuzzCase.font.assign(text + textLength, rest - textLength);
  return fuzzCase;
}

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct FileStamp {
  std::string bytes;
  struct timespec modified {};
};

FileStamp StampOf(const std::filesystem::path& path) {
  struct stat status {};
  Check(::stat(path.c_str(), &status) == 0, "the font file is gone");
  return {ReadWhole(path), status.st_mtim};
}

// Lays the font down as the run will find it: written out, or absent when there are no bytes.
void PlaceFont(const FuzzCase& fuzzCase) {
  const std::filesystem::path& path = FontPath();
  std::filesystem::remove(path);
  if (fuzzCase.font.empty()) return;
  std::ofstream file(path, std::ios::binary);
  file.write(fuzzCase.font.data(), static_cast<std::streamsize>(fuzzCase.font.size()));
  Check(file.good(), "cannot write the font file");
}

void Draw(const FuzzCase& fuzzCase) {
  velmo::Settings settings;
  settings.host = velmo::HostKind::kHeadless;
  velmo::Machine machine("fuzz", std::make_unique<velmo::HeadlessHost>(), settings);
  velmo::MachineBinding binding(machine);
  try {
    velmo::SetScreenMode(12);
    velmo3::OpenFontFile(FontPath().string(), kFontFileNumber);
    velmo3::DrawFontText(fuzzCase.text, fuzzCase.x, fuzzCase.y, fuzzCase.colour, kFontFileNumber);
  } catch (const velmo::ProgramError&) {
  } catch (const velmo::ProgramExit&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const velmo_fuzz::CpuTimeLimit limit;
  const FuzzCase fuzzCase = Split(data, size);
  PlaceFont(fuzzCase);
  const bool existed = !fuzzCase.font.empty();
  const FileStamp before = existed ? StampOf(FontPath()) : FileStamp{};
  Draw(fuzzCase);
  const FileStamp after = StampOf(FontPath());
  Check(after.bytes == fuzzCase.font, "the font file's bytes changed");
  if (existed) {
    Check(after.modified.tv_sec == before.modified.tv_sec && after.modified.tv_nsec == before.modified.tv_nsec,
          "the font file's modification time changed");
  }
  return 0;
}
