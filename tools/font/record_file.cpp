// Reading and writing font files as records.
#include "record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files/replacement.h"
#include "font_tool_error.h"
#include "quoting.h"

namespace velmo_font {

using velmo::Quoted;
namespace {

// Far more than the 32767 readable records: anything larger is no font file.
constexpr std::size_t kLargestFontBytes = 1 << 20;

}  // namespace

RecordFile RecordFile::Load(const std::string& path) {
  return RecordFile(ReadWholeFile(path, kLargestFontBytes, "is too large to be a font file"));
}

std::int16_t RecordFile::Record(long n) const {
  const std::size_t low = static_cast<std::size_t>(n - 1) * 2;
  // Each byte is bounds-checked by itself, so in a 5-byte file record 3 takes byte 4 as its low
  // half and 0 as its high half.
  const unsigned lowByte = low < bytes_.size() ? bytes_[low] : 0U;
  const unsigned highByte = low + 1 < bytes_.size() ? bytes_[low + 1] : 0U;
  // Bytes FE FF join to 0xFFFE, which the cast turns into -2.
  return static_cast<std::int16_t>(lowByte | highByte << 8);
}

std::vector<std::uint8_t> EncodeRecords(const std::vector<std::int16_t>& records) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(records.size() * 2);
  for (const std::int16_t record : records) {
    // Going through the unsigned type keeps the bit pattern: -2 becomes 0xFFFE and is stored as FE
    // FF, which Record reads back as -2.
    const auto value = static_cast<std::uint16_t>(record);
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  try {
    velmo::ReplacementFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
  } catch (const velmo::FileWriteError& error) {
    // Only FileWriteError is reworded; other exceptions pass through unchanged.
    throw ToolError("cannot write " + Quoted(path) + ": " + error.what());
  }
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t largestBytes, const std::string& tooLarge) {
  std::error_code status;
  // A missing path, or one whose status can't be read, passes this test and is reported by the
  // open below with the system's reason.
  if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
    throw ToolError(Quoted(path) + " is not a regular file");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ToolError("cannot read " + Quoted(path) + ": " + std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  std::vector<char> chunk(1 << 16);
  // A short last read sets the stream's fail state but still delivers bytes, hence the gcount
  // test: 70000 bytes arrive as 65536, then 4464, then 0.
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + file.gcount());
    // Checked per chunk, so an endless or huge file stops at most one chunk past the limit;
    // exactly `largestBytes` is accepted.
    if (bytes.size() > largestBytes) throw ToolError(Quoted(path) + " " + tooLarge);
  }
  // Reaching the end also sets failbit, so only badbit tells a read error from a normal finish.
  if (file.bad()) throw ToolError("cannot read " + Quoted(path));
  return bytes;
}

}  // namespace velmo_font
