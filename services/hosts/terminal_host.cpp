// Terminal host: presents at keyboard reads, at most 60 times a second, only when the visible
// page changed; redraws everything after a resize or a resume.
#include "hosts/terminal_host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "display.h"
#include "errors.h"
#include "hosts/terminal_session.h"
#include "key_queue.h"

namespace velmo {
namespace {

// Connects the program's display and key queue to a terminal that is held between Open and Close.
// WaitForKey calls Show, which leads to Draw when something changed; Draw collects the whole frame
// in one string before Write sends it. CollectKeys drains the input through decoder_ into the
// queue. The drawn mode, page and version record what was last presented, and a cleared screen
// goes together with painter_.Invalidate so that both agree. Resize and resume signals reach the
// host as flags that Show takes up.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);
// How long a lone Esc waits for the rest of a sequence before it counts as the Esc key.
constexpr auto kEscapeTimeout = std::chrono::milliseconds(50);
constexpr int kWaitSliceMs = 20;

}  // namespace

TerminalHost::TerminalHost(int inputFd, int outputFd)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      painter_(DetectColourDepth(std::getenv("COLORTERM"), std::getenv("TERM"))) {}

TerminalHost::~TerminalHost() { Close(); }

void TerminalHost::Open(const std::string&) {
  if (!TakeOverTerminal(inputFd_, outputFd_)) {
    throw SettingError("VELMO_HOST", "the terminal host needs standard input and output to be a terminal");
  }
  // Set only once the take-over succeeded, so that Close after a failed Open restores nothing.
  open_ = true;
  size_ = QuerySize();
}

void TerminalHost::Close() {
  if (!open_) return;
  open_ = false;
  RestoreTerminal();
}

TerminalHost::Size TerminalHost::QuerySize() const {
  struct winsize window {};
  if (::ioctl(outputFd_, TIOCGWINSZ, &window) != 0 || window.ws_row == 0) return {25, 80};
  return {window.ws_row, window.ws_col};
}

void TerminalHost::Write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(outputFd_, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A full non-blocking output is waited on for up to 100 ms, then the rest is tried again
        // from `done`.
        struct pollfd output {outputFd_, POLLOUT, 0};
        ::poll(&output, 1, 100);
        continue;
      }
      // The terminal went away: nothing can be shown or given back any more.
      RestoreTerminal();
      open_ = false;
      std::_Exit(1);
    }
    done += static_cast<std::size_t>(written);
  }
}

void TerminalHost::Show(const Display& display) {
  const bool resized = TakeResized();
  if (TakeResumed()) {
    // The modes are taken back before anything is drawn; doing so clears the screen, so the
    // painter has to forget its cells.
    ResumeTerminal();
    painter_.Invalidate();
    drawnVersion_ = 0;
  }
  if (resized) {
    size_ = QuerySize();
    Write("\x1b[0m\x1b[2J");
    painter_.Invalidate();
    drawnVersion_ = 0;
  }
  const Clock::time_point now = Now();
  const bool changed = display.Visible().version != drawnVersion_ || display.VisiblePage() != drawnPage_ ||
                       display.Mode().number != drawnMode_;
  // A change held back by the interval is not lost: the drawn version stays old, so a later Show
  // still sees the difference.
  if (!changed || now - lastDraw_ < kFrameInterval) return;
  lastDraw_ = now;
  Draw(display);
}

void TerminalHost::Draw(const Display& display) {
  std::string out;
  if (display.Mode().number != drawnMode_) {
    out += "\x1b[0m\x1b[2J";
    painter_.Invalidate();
  }
  drawnMode_ = display.Mode().number;
  drawnPage_ = display.VisiblePage();
  drawnVersion_ = display.Visible().version;
  if (size_.rows < display.Mode().textRows || size_.columns < display.Mode().textColumns) {
    DrawTooSmallMessage(display, out);
  } else if (display.Mode().IsGraphics()) {
    DrawGraphicsPlaceholder(display, out);
  } else {
    // Centres the page: an 80x25 mode on a 100x30 terminal gives left 10 and top 2.
    const int top = (size_.rows - display.Mode().textRows) / 2;
    const int left = (size_.columns - display.Mode().textColumns) / 2;
    painter_.Paint(display, top, left, out);
  }
  if (!out.empty()) Write(out);
}

void TerminalHost::DrawTooSmallMessage(const Display& display, std::string& out) {
  // The message wipes the painted cells and hides the cursor without the painter's knowledge.
  painter_.Invalidate();
  out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
  out += "Please make the terminal at least " + std::to_string(display.Mode().textColumns) + "x" +
         std::to_string(display.Mode().textRows) + ".";
}

void TerminalHost::DrawGraphicsPlaceholder(const Display& display, std::string& out) {
  painter_.Invalidate();
  out += "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
  out += std::to_string(display.Mode().width) + "x" + std::to_string(display.Mode().height) +
         " graphics: run with VELMO_HOST=window to see it.";
}

void TerminalHost::ReadInput() {
  char buffer[256];
  for (;;) {
    struct pollfd input {inputFd_, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0 || (input.revents & POLLIN) == 0) break;
    const ssize_t got = ::read(inputFd_, buffer, sizeof buffer);
    if (got <= 0) break;
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    lastInput_ = Now();
  }
  // A lone Esc read at 0 ms is still undecided at 20 ms and is flushed by the first call from 50
  // ms on, unless more bytes came meanwhile.
  if (decoder_.HasPending() && Now() - lastInput_ >= kEscapeTimeout) decoder_.FlushPending();
}

void TerminalHost::CollectKeys(KeyQueue& queue, long) {
  ReadInput();
  for (std::string& key : decoder_.TakeKeys()) queue.Push(std::move(key));
}

bool TerminalHost::WaitForKey(const Display& display) {
  // Dropping the last draw time lets a change appear before the wait even within the frame
  // interval; an unchanged page is still not redrawn.
  lastDraw_ = Clock::time_point{};
  Show(display);
  struct pollfd input {inputFd_, POLLIN, 0};
  ::poll(&input, 1, kWaitSliceMs);
  // The result does not tell whether a key came: the poll lasts about 20 ms at most and leaves the
  // input unread for CollectKeys.
  return true;
}

}  // namespace velmo
