// The title is drawn from an anonymous in-memory copy of the font (memfd), opened by velmo3's
// own OpenFontFile through /proc/self/fd: no file is made, and the font checked is never touched.
#include "title_time.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "errors.h"
#include "font.h"
#include "font_tool_error.h"
#include "hosts/headless/host.h"
#include "machine/machine.h"
#include "screen.h"

namespace velmo_font {
namespace {

constexpr velmo::Int16 kTitleX = 25, kTitleY = 3, kTitleColour = 15, kFontFile = 1;

class MemoryFile {
 public:
  explicit MemoryFile(const std::vector<std::uint8_t>& bytes) : descriptor_(::memfd_create("velmo.qbf", MFD_CLOEXEC)) {
    if (descriptor_ < 0) throw ToolError(std::string("cannot copy the font to draw its title: ") + std::strerror(errno));
    try {
      Fill(bytes);
    } catch (...) {
      ::close(descriptor_);  // no destructor runs for a constructor that throws
      throw;
    }
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(descriptor_); }
  [[nodiscard]] std::string Path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

 private:
  void Fill(const std::vector<std::uint8_t>& bytes) const {
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t count = ::write(descriptor_, bytes.data() + written, bytes.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) throw ToolError(std::string("cannot copy the font to draw its title: ") + std::strerror(errno));
      written += static_cast<std::size_t>(count);
    }
    // Without /proc the open would not find the copy, and would try to create a file in its place.
    if (::access(Path().c_str(), R_OK) != 0) throw ToolError("cannot draw velmo3's title: /proc is not mounted");
  }

  int descriptor_;
};

}  // namespace

TitleDrawing DrawTitle(const std::vector<std::uint8_t>& bytes) {
  const MemoryFile font(bytes);
  velmo::Settings settings;
  settings.host = velmo::HostKind::kHeadless;
  velmo::Machine machine("velmo3", std::make_unique<velmo::HeadlessHost>(), settings);
  velmo::MachineBinding binding(machine);
  TitleDrawing drawing;
  velmo::SetScreenMode(12);
  velmo::EmulatedDuration start = machine.clock.Elapsed();
  try {
    velmo3::OpenFontFile(font.Path(), kFontFile);
    start = machine.clock.Elapsed();
    velmo3::DrawFontText(kTitleText, kTitleX, kTitleY, kTitleColour, kFontFile);
  } catch (const velmo::ProgramError& error) {
    drawing.error = error.what();
  }
  drawing.seconds = std::chrono::duration<double>(machine.clock.Elapsed() - start).count();
  return drawing;
}

}  // namespace velmo_font
