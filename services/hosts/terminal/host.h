// The host for a terminal: the 80x25 text screen drawn cell for cell in the palette's colours,
// the graphics modes scaled to fit at 4:3 (half blocks or sextants with the printed text as text,
// or sixel or kitty pictures where the terminal has them), keys read raw without waiting, the
// terminal given back exactly as found. A terminal that cannot place its cursor is refused.
#pragma once

#include <string>

#include "hosts/controls.h"
#include "hosts/host.h"
#include "hosts/terminal/input/keys.h"
#include "hosts/terminal/painters/painter_choice.h"
#include "hosts/terminal/description/type.h"
#include "hosts/terminal/painters/text_painter.h"
#include "hosts/terminal/session/frame_output.h"
#include "settings.h"

namespace velmo {

class TerminalHost : public Host {
 public:
  // The terminal is described by TERM, COLORTERM and the others of the environment. `graphics`
  // auto asks the terminal what pictures it can show when a graphics mode is first shown; sixel
  // and kitty ask at Open, which refuses a terminal that cannot show them.
  // `settings` are the run's, whole: the terminal's own settings are read from them.
  TerminalHost(int inputFd, int outputFd, const Settings& settings = {});
  ~TerminalHost() override;

  void Open(const std::string& programName) override;
  // The text mode is drawn from the cells.
  [[nodiscard]] bool ReadsTextPixels() const override { return false; }
  void Show(const VisiblePicture& picture) override;
  void CollectKeys(KeyQueue& queue, long readNumber) override;
  bool WaitForKey() override;
  void Close() override;
  void UseControls(RunControls& run) override { controls_.Use(run); }

  // How the graphics modes are drawn; known once one was shown.
  [[nodiscard]] PictureWay GraphicsWay() const { return picture_.Way(); }

 private:
  struct Size {
    int rows = 0;
    int columns = 0;
    int cellWidth = 0;  // pixels, when the terminal reports them
    int cellHeight = 0;
  };
  // Asks the terminal (unless blocks or sextants were asked for) and picks the way to draw; a way
  // asked for by name that the terminal cannot show gives the terminal back and ends (status 2).
  bool ChoosePicture();
  void Reclaim();
  void Draw(const VisiblePicture& picture);
  void DrawGraphics(const VisiblePicture& picture, std::string& out);
  // Appends a clear of the whole screen and forgets what the painters drew.
  void ClearScreen(std::string& out);
  void DrawTooSmallMessage(const std::string& neededSize, std::string& out);
  void ReadInput();
  [[nodiscard]] HostDescription Description() const;
  // Takes a changed overlay: everything is drawn again, so what it covered comes back.
  void NoteOverlay();
  void DrawOverlay(std::string& out) const;
  [[nodiscard]] Size QuerySize() const;

  int inputFd_;
  int outputFd_;
  TerminalType type_;
  TerminalKeyDecoder decoder_;
  TerminalTextPainter painter_;
  TerminalGraphics graphics_;
  GraphicsPainterChoice picture_;
  FrameOutput output_;
  Size size_;
  HostControls controls_;
  HostOverlay overlay_;
  Clock::time_point lastDraw_{};
  Clock::time_point lastInput_{};
  std::uint64_t drawnVersion_ = 0;
  int drawnMode_ = -1;
  bool pictureChosen_ = false;
  bool clearDue_ = false;  // resized or resumed: the next frame starts from a cleared screen
  bool graphicsShown_ = false;  // the cursor was hidden for a graphics picture
  bool open_ = false;
};

}  // namespace velmo
