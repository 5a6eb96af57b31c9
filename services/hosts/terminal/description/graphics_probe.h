// Asking the terminal what pictures it can show, never waiting long: a kitty graphics query,
// the size of a cell in pixels, the largest sixel picture it shows (XTSMGRAPHICS), and the
// device attributes (whose 4 means sixel). Terminals
// answer in order and every one answers the device attributes, so that reply ends the probe.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmo {

struct TerminalAbilities {
  bool answered = false;  // the device attributes came back
  bool kitty = false;
  bool sixel = false;
  int cellWidth = 0;  // pixels; 0 when not told
  int cellHeight = 0;
  int graphicWidth = 0;  // the largest sixel picture, pixels; 0 when not told
  int graphicHeight = 0;
};

// The bytes that ask. The kitty query only where it is safe: a multiplexer (tmux, screen) takes
// an application program command for a title and keeps it, and the Linux console prints it.
std::string TerminalGraphicsQuery(bool askKitty = true);

// Picks the replies out of what the terminal sends; anything else (keys typed meanwhile) is
// handed back in order.
class ProbeReplyParser {
 public:
  // Adds bytes read; returns those that are not replies.
  std::string Feed(std::string_view bytes);
  // Whatever is left unfinished, when no more will be read.
  std::string TakeUnfinished();
  [[nodiscard]] const TerminalAbilities& Abilities() const { return abilities_; }

 private:
  // Length of the reply or other sequence at the start of pending_, 0 while unfinished.
  std::size_t Consume(std::string_view text, std::string& passed);

  std::string pending_;
  TerminalAbilities abilities_;
};

// Reads what has arrived into `buffer` without waiting: the count, or 0 or less when no more is
// to be read for this question (the terminal was given back, or failed).
using TerminalReader = std::function<long(char* buffer, std::size_t size)>;

// Reads the replies to the query, written before, for at most `timeout`, waiting on `inputFd`
// and reading through `read`; keys typed meanwhile are appended to `typed`. The wait ends early
// once `stopFd` is readable (the end request's descriptor: Ctrl+C ends a run at once even while
// it waits for a terminal that never answers); -1 for none.
TerminalAbilities ReadProbeReplies(int inputFd, const TerminalReader& read, std::chrono::milliseconds timeout,
                                   std::string& typed, int stopFd = -1);

}  // namespace velmo
