// Terminal host: presents at keyboard reads, only when the visible page changed, at most 60 times
// a second in text and 30 in graphics (10 for sixel and kitty pictures); each frame is one
// synchronized update, so the terminal never shows half of one. Redraws everything after a
// resize or a resume.
#include "hosts/terminal/host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "display/visible_picture.h"
#include "errors.h"
#include "hosts/terminal/painters/colours.h"
#include "hosts/terminal/session/session.h"
#include "machine/end_request.h"
#include "machine/key_queue.h"

namespace velmo {
namespace {

constexpr auto kTextFrameInterval = std::chrono::microseconds(1'000'000 / 60);
// Terminals that know synchronized output hold the screen between these; others ignore them.
constexpr char kBeginFrame[] = "\x1b[?2026h";
constexpr char kEndFrame[] = "\x1b[?2026l";
// A graphics picture smaller than this says nothing.
constexpr int kMinimumGraphicsRows = 6;
constexpr int kMinimumGraphicsColumns = 16;
// How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
constexpr auto kEscapeTimeout = std::chrono::milliseconds(50);
constexpr int kWaitSliceMs = 20;
constexpr std::size_t kLongestInputRead = 64 * 1024;
// How long the terminal may take to say what pictures it shows; silence means half blocks. Pictures
// asked for by name wait longer: an answer that came too late (a slow link, a busy machine) would
// otherwise draw them on a terminal that said it cannot show them.
constexpr auto kProbeTimeout = std::chrono::milliseconds(250);
constexpr auto kNamedPictureProbeTimeout = std::chrono::milliseconds(1000);

}  // namespace

TerminalHost::TerminalHost(int inputFd, int outputFd, const Settings& settings)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      type_(DescribeTerminalFromEnvironment()),
      decoder_(type_.keySequences),
      painter_(ColourDepthOf(type_)),
      graphics_(settings.terminalGraphics),
      picture_(ColourDepthOf(type_)),
      output_(outputFd) {}

TerminalHost::~TerminalHost() { Close(); }

// Nothing is written to a terminal that is refused for what it is. One asked for pictures it
// turns out not to show is asked inside the alternate screen, which the refusal leaves again.
void TerminalHost::Open(const std::string&) {
  if (const std::string refusal = TerminalRefusal(type_); !refusal.empty()) throw SettingError("TERM", refusal);
  const TerminalLocale locale = DescribeLocaleFromEnvironment();
  if (const std::string refusal = LocaleRefusal(locale); !refusal.empty()) throw SettingError(locale.setting, refusal);
  if (const std::string refusal = GraphicsRefusal(graphics_, type_, {}); !refusal.empty()) {
    throw SettingError("VELMO_TERMINAL_GRAPHICS", refusal);
  }
  if (!TakeOverTerminal(inputFd_, outputFd_)) {
    throw SettingError("VELMO_HOST", "the terminal host needs standard input and output to be a terminal");
  }
  open_ = true;
  size_ = QuerySize();
  const bool picture = graphics_ == TerminalGraphics::kSixel || graphics_ == TerminalGraphics::kKitty;
  if (picture && TerminalTaken()) ChoosePicture();
}

// Asked when a graphics mode is first shown, so a text program never waits for the answer; keys
// typed while the terminal answers go on to the program. A terminal that does not read its
// output now, or one given back for a stop while it answers, is asked later (false).
bool TerminalHost::ChoosePicture() {
  TerminalAbilities abilities;
  if (graphics_ != TerminalGraphics::kBlocks && graphics_ != TerminalGraphics::kSextants) {
    if (!output_.Flush()) return false;
    const bool askKitty = type_.multiplexer == Multiplexer::kNone && !type_.linuxConsole;
    AwaitAnswers();
    output_.Send(TerminalGraphicsQuery(askKitty));
    std::string typed;
    const TerminalReader read = [](char* buffer, std::size_t size) -> long { return ReadHeldTerminal(buffer, size); };
    const bool named = graphics_ == TerminalGraphics::kSixel || graphics_ == TerminalGraphics::kKitty;
    abilities = ReadProbeReplies(inputFd_, read, named ? kNamedPictureProbeTimeout : kProbeTimeout, typed,
                                 EndRequestDescriptor());
    if (abilities.answered) AnswersArrived();
    decoder_.Feed(typed);
    // Stopped while it answered: the restore read the answers. Asked again once taken back.
    if (!TerminalTaken()) return false;
  }
  pictureChosen_ = true;
  if (const std::string refusal = GraphicsRefusal(graphics_, type_, abilities); !refusal.empty()) {
    Close();
    throw SettingError("VELMO_TERMINAL_GRAPHICS", refusal);
  }
  const bool toldByTerminal = abilities.cellWidth > 0 && abilities.cellHeight > 0;
  picture_.Choose(graphics_, abilities, type_.drawsSextants, toldByTerminal ? abilities.cellWidth : size_.cellWidth,
                  toldByTerminal ? abilities.cellHeight : size_.cellHeight);
  // Asked for by name, a picture that cannot fit the terminal now is refused before the program
  // starts; one that stops fitting later (a smaller window) is a line saying why until it fits.
  if (const std::string refusal = picture_.NoRoomRefusal(size_.rows, size_.columns); !refusal.empty()) {
    Close();
    throw SettingError("VELMO_TERMINAL_GRAPHICS", refusal);
  }
  return true;
}

void TerminalHost::Close() {
  if (!open_) return;
  open_ = false;
  // What a terminal that does not read has not taken is dropped: only the alternate screen, which
  // the restore leaves, would have shown it.
  std::string removal;
  picture_.AppendRemoval(removal);
  // A terminal given back at a stop is not ours to write to: the shell has it.
  if (!TerminalTaken()) return output_.Drop();
  if (output_.Flush() && !removal.empty()) output_.Send(removal);
  output_.Drop();
  RestoreTerminal();
}

TerminalHost::Size TerminalHost::QuerySize() const {
  struct winsize window {};
  if (::ioctl(outputFd_, TIOCGWINSZ, &window) != 0 || window.ws_row == 0 || window.ws_col == 0) return {25, 80};
  Size size{window.ws_row, window.ws_col};
  // Terminals that report their pixel size give the true shape of a cell.
  if (window.ws_xpixel > 0 && window.ws_ypixel > 0) {
    size.cellWidth = window.ws_xpixel / window.ws_col;
    size.cellHeight = window.ws_ypixel / window.ws_row;
  }
  return size;
}

// After a stop: the terminal is taken again once the program is in the foreground, and the
// whole picture drawn anew. A run ending meanwhile (a stopped job killed from the shell) needs
// nothing more of the terminal: it ends in the background instead of waiting for `fg`.
void TerminalHost::Reclaim() {
  if (EndRequested() && !TerminalTaken()) return;
  if (!TakeResumed()) return;
  output_.Drop();
  ResumeTerminal();
  // A stopped job is told of no resize: the terminal may have another size now.
  size_ = QuerySize();
  clearDue_ = true;
  drawnVersion_ = 0;
}

void TerminalHost::Show(const VisiblePicture& picture) {
  Reclaim();
  if (!TerminalTaken()) return;
  if (TakeResized()) {
    size_ = QuerySize();
    clearDue_ = true;
    drawnVersion_ = 0;
  }
  // The terminal has not taken the last frame yet: this picture is dropped, and the newest one
  // drawn once it reads again (the painters know what it was sent, so that is a difference too).
  if (!output_.Flush()) return;
  NoteOverlay();
  // Nothing new to show (a new mode is a new version too): not even a look at the clock.
  if (picture.Version() == drawnVersion_) return;
  const Clock::time_point now = Now();
  const auto interval = picture.Mode().IsGraphics() ? picture_.FrameInterval() : kTextFrameInterval;
  if (now - lastDraw_ < interval) return;
  lastDraw_ = now;
  Draw(picture);
}

void TerminalHost::Draw(const VisiblePicture& picture) {
  std::string out = kBeginFrame;
  if (picture.Mode().number != drawnMode_ || clearDue_) {
    ClearScreen(out);
    graphicsShown_ = false;
  }
  drawnMode_ = picture.Mode().number;
  drawnVersion_ = picture.Version();
  const ModeInfo& mode = picture.Mode();
  if (mode.IsGraphics()) {
    DrawGraphics(picture, out);
  } else if (size_.rows < mode.textRows || size_.columns < mode.textColumns) {
    DrawTooSmallMessage(std::to_string(mode.textColumns) + "x" + std::to_string(mode.textRows), out);
  } else {
    const int top = (size_.rows - mode.textRows) / 2;
    const int left = (size_.columns - mode.textColumns) / 2;
    painter_.Paint(picture, top, left, out);
  }
  if (out.size() == sizeof kBeginFrame - 1) return;
  DrawOverlay(out);
  out += kEndFrame;
  output_.Send(out);
}

// The graphics modes have no text cursor; the text painter shows it again when it is due.
void TerminalHost::DrawGraphics(const VisiblePicture& picture, std::string& out) {
  if (size_.rows < kMinimumGraphicsRows || size_.columns < kMinimumGraphicsColumns) {
    DrawTooSmallMessage(std::to_string(kMinimumGraphicsColumns) + "x" + std::to_string(kMinimumGraphicsRows), out);
    return;
  }
  painter_.Invalidate();
  if (!pictureChosen_ && !ChoosePicture()) return;
  if (!graphicsShown_) out += "\x1b[?25l";
  graphicsShown_ = true;
  picture_.Paint(picture, size_.rows, size_.columns, out);
}

// A cleared screen shows nothing the painters drew; a kitty picture would outlive the clear. It
// is cleared to black, the monitor's border around the picture, whatever the terminal's own
// background (the painters set their colours for every cell they write).
void TerminalHost::ClearScreen(std::string& out) {
  picture_.AppendRemoval(out);
  out += "\x1b[0;" + ColourParameters(ColourDepthOf(type_), Rgb{0, 0, 0}, true) + "m\x1b[2J";
  clearDue_ = false;
  painter_.Invalidate();
  picture_.Invalidate();
}

void TerminalHost::DrawTooSmallMessage(const std::string& neededSize, std::string& out) {
  ClearScreen(out);
  graphicsShown_ = false;
  out += "\x1b[H\x1b[?25l\x1b[0m";  // in the terminal's own colours, readable on any background
  out += "Please make the terminal at least " + neededSize + ".";
}

// At most kLongestInputRead a call: a flood is taken in parts, so the keys decoded meanwhile
// (which the keyboard buffer mostly drops) never pile up.
void TerminalHost::ReadInput() {
  char buffer[256];
  for (std::size_t taken = 0; taken < kLongestInputRead; taken += sizeof buffer) {
    struct pollfd input {inputFd_, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) break;
    // A hung-up or closed terminal: no key can ever come, nothing can be shown; the run ends.
    if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return AbandonTerminal();
    if ((input.revents & POLLIN) == 0) break;
    const ssize_t got = ReadHeldTerminal(buffer, sizeof buffer);
    if (got < 0 && errno != EINTR && errno != EAGAIN) return AbandonTerminal();
    if (got <= 0) break;
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    lastInput_ = Now();
  }
  if (decoder_.TakeAttributesAnswer()) AnswersArrived();
  if (decoder_.HasPending() && Now() - lastInput_ >= kEscapeTimeout) decoder_.FlushPending();
}

// Not in the foreground (continued by `bg`), the program reads nothing: the keys are the shell's.
// The run controls are the host's.
void TerminalHost::CollectKeys(KeyQueue& queue, long) {
  Reclaim();
  if (!TerminalTaken()) return;
  ReadInput();
  for (std::string& key : decoder_.TakeKeys()) {
    if (!controls_.TakeKey(key, Now())) queue.Push(std::move(key));
  }
}

HostDescription TerminalHost::Description() const {
  static constexpr const char* kWays[] = {"half blocks", "sextants", "sixel", "kitty"};
  static constexpr const char* kDepths[] = {"8 colours", "16 colours", "256 colours", "24-bit colour"};
  return HostDescription{"terminal", graphicsShown_ ? kWays[static_cast<int>(picture_.Way())] : "text",
                         kDepths[static_cast<int>(ColourDepthOf(type_))], false, {}};
}

void TerminalHost::NoteOverlay() {
  std::optional<HostOverlay> changed = controls_.TakeChangedOverlay(Now(), Description());
  if (!changed) return;
  overlay_ = std::move(*changed);
  clearDue_ = true;
  drawnVersion_ = 0;
  lastDraw_ = Clock::time_point{};
}

// Over the picture, in the terminal's own white on blue (status) and white on black (help), cut
// at the terminal's width; the cursor and colours are put back as the painters left them.
void TerminalHost::DrawOverlay(std::string& out) const {
  if (overlay_.Empty()) return;
  const auto columns = static_cast<std::size_t>(size_.columns);
  const auto line = [&](int row, int column, const std::string& text, const char* colours) {
    if (row < 1 || row > size_.rows || column > size_.columns) return;
    const std::string shown = text.substr(0, columns - static_cast<std::size_t>(column - 1));
    out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + colours + shown;
  };
  out += "\x1b" "7";  // the cursor and colours saved
  if (!overlay_.status.empty()) line(1, 1, " " + overlay_.status + " ", "\x1b[0;1;37;44m");
  if (!overlay_.help.empty()) {
    std::size_t widest = 0;
    for (const std::string& text : overlay_.help) widest = std::max(widest, text.size());
    const int top = std::max(2, (size_.rows - static_cast<int>(overlay_.help.size())) / 2);
    const int left = std::max(1, (size_.columns - static_cast<int>(widest) - 4) / 2 + 1);
    for (std::size_t i = 0; i < overlay_.help.size(); ++i) {
      std::string text = overlay_.help[i];
      text.resize(widest, ' ');
      line(top + static_cast<int>(i), left, "  " + text + "  ", "\x1b[0;1;37;40m");
    }
  }
  out += "\x1b[0m\x1b" "8";
}

// The services show the picture again after each wait: without waiting for the frame interval.
bool TerminalHost::WaitForKey() {
  lastDraw_ = Clock::time_point{};
  struct pollfd input {inputFd_, POLLIN, 0};
  ::poll(&input, TerminalTaken() ? 1 : 0, kWaitSliceMs);
  return true;
}

}  // namespace velmo
