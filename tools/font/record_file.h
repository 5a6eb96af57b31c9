// A font file as the renderer sees it: 16-bit little-endian records numbered from 1, reading 0
// past the end of the file (an odd last byte is a record's low byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmo_font {

// The renderer reads records 1 to 32767 only.
inline constexpr int kHighestRecord = 32767;
// Record c - 29 holds where the data of code c begin, record c - 28 where they end.
inline constexpr int kIndexOffset = 29;

class RecordFile {
 public:
  explicit RecordFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Reads `path` whole; a missing, unreadable or oversized file is a ToolError.
  static RecordFile Load(const std::string& path);

  // Record n (n >= 1); bytes past the end read as 0.
  [[nodiscard]] std::int16_t Record(long n) const;
  // Records that hold at least one byte of the file.
  [[nodiscard]] long RecordCount() const { return static_cast<long>((bytes_.size() + 1) / 2); }
  [[nodiscard]] std::size_t ByteCount() const { return bytes_.size(); }
  [[nodiscard]] const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The bytes of `records`, low byte first; written to `path` through a temporary file.
std::vector<std::uint8_t> EncodeRecords(const std::vector<std::int16_t>& records);
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
// The bytes of the file at `path`. A missing, unreadable or non-regular file is a ToolError, and
// so is one of more than `largestBytes` bytes: "'<path>' <tooLarge>".
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t largestBytes, const std::string& tooLarge);

}  // namespace velmo_font
