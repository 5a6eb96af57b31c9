// Snapshot writers. Each file is written under a temporary name in its own folder and renamed
// when complete, so a failure never leaves a half-written snapshot behind.
#include "snapshot/snapshot.h"

#include <cerrno>

#include "display/cp437.h"
#include "display/display.h"
#include "errors.h"
#include "files/replacement.h"
#include "snapshot/png_encoder.h"
#include "display/utf8.h"
#include "quoting.h"

namespace velmo {
namespace {

constexpr const char* kSnapSetting = "VELMO_SNAP";

// Runs `write` on a file that replaces `path` once complete; any failure leaves no file and is a
// SettingError with the system's reason.
template <typename Write>
void WriteAtomically(const std::string& path, Write write) {
  try {
    ReplacementFile file(path);
    write(file);
    file.Commit();
  } catch (const FileWriteError& error) {
    throw SettingError(kSnapSetting, "cannot write " + Quoted(path) + ": " + error.what());
  }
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
  WriteAtomically(path, [&](ReplacementFile& file) {
    std::FILE* stream = file.Stream();
    errno = 0;
    if (stream != nullptr && !EncodeIndexedPng(stream, image, palette)) file.NoteFailure(errno != 0 ? errno : EIO);
  });
}

void WriteSnapshot(const SnapshotRequest& request, const Display& display) {
  if (request.format == SnapshotFormat::kPng) {
    WriteIndexedPng(request.path, RenderVisiblePage(display), display.Palette());
    return;
  }
  const std::string text = TextSnapshot(display);
  WriteAtomically(request.path, [&](ReplacementFile& file) { file.Write(text.data(), text.size()); });
}

}  // namespace velmo
