// Snapshot writers. Each file is written under a temporary name in its own folder and renamed
// when complete, so a failure never leaves a half-written snapshot behind.
#include "snapshot/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "display/cp437.h"
#include "display/display.h"
#include "errors.h"
#include "snapshot/png_encoder.h"
#include "display/utf8.h"

namespace velmo {
namespace {

constexpr const char* kSnapSetting = "VELMO_SNAP";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::string TemporaryPathFor(const std::string& path) { return path + ".partial"; }

// Runs `write` on a temporary file, then renames it onto `path`; cleans up on any failure.
template <typename Write>
void WriteAtomically(const std::string& path, Write write) {
  const std::string temporary = TemporaryPathFor(path);
  const auto failure = [&](int error) {
    std::remove(temporary.c_str());
    return SettingError(kSnapSetting, "cannot write '" + path + "': " + std::strerror(error));
  };
  FileHandle file(std::fopen(temporary.c_str(), "wb"));
  if (!file) throw failure(errno);
  bool written = false;
  try {
    written = write(file.get());
  } catch (...) {
    file.reset();
    std::remove(temporary.c_str());
    throw;
  }
  errno = 0;
  written = written && std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
  const int writeError = errno != 0 ? errno : EIO;
  if (std::fclose(file.release()) != 0 && written) throw failure(errno);
  if (!written) throw failure(writeError);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) throw failure(errno);
}

}  // namespace

std::string TextSnapshot(const Display& display) {
  const ModeInfo& mode = display.Mode();
  const DisplayPage& page = display.Visible();
  std::string text;
  for (int row = 0; row < mode.textRows; ++row) {
    for (int column = 0; column < mode.textColumns; ++column) {
      const TextCell cell = page.cells[static_cast<std::size_t>(row * mode.textColumns + column)];
      const std::uint8_t c = cell.character;
      if (c >= 0x20 && c < 0x7F) {
        text += static_cast<char>(c);
      } else {
        AppendUtf8(text, Cp437ToUnicode(c));
      }
    }
    text += '\n';
  }
  text += '\n';
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int row = 0; row < mode.textRows; ++row) {
    for (int column = 0; column < mode.textColumns; ++column) {
      const std::uint8_t attribute = page.cells[static_cast<std::size_t>(row * mode.textColumns + column)].attribute;
      text += kHex[attribute >> 4];
      text += kHex[attribute & 0x0F];
    }
    text += '\n';
  }
  return text;
}

void WriteIndexedPng(const std::string& path, const IndexedImage& image, const std::array<Rgb, 16>& palette) {
  WriteAtomically(path, [&](std::FILE* file) { return EncodeIndexedPng(file, image, palette); });
}

void WriteSnapshot(const SnapshotRequest& request, const Display& display) {
  if (request.format == SnapshotFormat::kPng) {
    WriteIndexedPng(request.path, RenderVisiblePage(display), display.Palette());
    return;
  }
  const std::string text = TextSnapshot(display);
  WriteAtomically(request.path, [&](std::FILE* file) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
  });
}

}  // namespace velmo
