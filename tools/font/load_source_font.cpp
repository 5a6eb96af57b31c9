// Reads a source font file, unpacking gzip, and tells BDF from PSF by the first bytes.
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "font_tool_error.h"
#include "record_file.h"
#include "source_font.h"

namespace velmo_font {
namespace {

// Larger than any bitmap font of 256 glyphs the tool can use; guards against a gzip bomb.
constexpr std::size_t kLargestSourceBytes = 8 << 20;

bool IsGzip(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

std::vector<std::uint8_t> Gunzip(const std::vector<std::uint8_t>& packed, const std::string& name) {
  z_stream stream{};
  constexpr int kGzipWindow = 15 + 16;  // a gzip header, the largest window
  if (inflateInit2(&stream, kGzipWindow) != Z_OK) throw ToolError(name + ": cannot unpack");
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(1 << 16);
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    bytes.insert(bytes.end(), chunk.data(), stream.next_out);
    if (bytes.size() > kLargestSourceBytes) status = Z_MEM_ERROR;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) throw ToolError(name + ": damaged or oversized gzip data");
  return bytes;
}

bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::string& text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin(),
                                                   [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

SourceFont LoadSourceFont(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(path, kLargestSourceBytes, "is too large for a bitmap font");
  if (IsGzip(bytes)) bytes = Gunzip(bytes, path);
  if (StartsWith(bytes, "STARTFONT")) return ParseBdf(std::string(bytes.begin(), bytes.end()), path);
  return ParsePsf(bytes, path);
}

}  // namespace velmo_font
