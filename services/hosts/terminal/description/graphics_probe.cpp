// The terminal probe and its reply parser.
#include "hosts/terminal/description/graphics_probe.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace velmo {
namespace {

// A 1x1 query image (id 31, action query): a kitty terminal answers "_Gi=31;OK".
constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kCellSizeQuery[] = "\x1b[16t";  // answered "[6;height;widtht"
// The largest sixel picture the terminal shows, answered "[?2;0;width;heightS" (status 0: done).
constexpr char kGraphicSizeQuery[] = "\x1b[?2;1S";
constexpr char kAttributesQuery[] = "\x1b[c";  // answered "[?62;4;...c"
// An application program command longer than this is no answer to our question.
constexpr std::size_t kLongestCommand = 4096;

// The numbers of "n;n;n".
template <typename Each>
void ForEachNumber(std::string_view text, Each each) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    each(std::atoi(std::string(text.substr(start, end - start)).c_str()));
    start = end + 1;
  }
}

}  // namespace

std::string TerminalGraphicsQuery(bool askKitty) {
  return std::string(askKitty ? kKittyQuery : "") + kCellSizeQuery + kGraphicSizeQuery + kAttributesQuery;
}

std::size_t ProbeReplyParser::Consume(std::string_view text, std::string& passed) {
  if (text[0] != '\x1b') {
    passed += text[0];
    return 1;
  }
  if (text.size() < 2) return 0;
  if (text[1] == '_') {  // an application program command, up to ESC backslash
    const std::size_t end = text.find("\x1b\\");
    if (end == std::string::npos) {
      if (text.size() <= kLongestCommand) return 0;
      passed += text[0];  // no answer: the key decoder drops it
      return 1;
    }
    const std::string_view body = text.substr(2, end - 2);
    if (body.rfind("Gi=31", 0) == 0 && body.find(";OK") != std::string_view::npos) abilities_.kitty = true;
    return end + 2;
  }
  if (text[1] != '[') {
    passed += text[0];
    return 1;
  }
  std::size_t at = 2;
  while (at < text.size() && at < kLongestCommand && (static_cast<unsigned char>(text[at]) < 0x40 || text[at] > 0x7E)) ++at;
  if (at == text.size()) return 0;
  if (at == kLongestCommand) {
    passed += text[0];
    return 1;
  }
  const std::string_view parameters = text.substr(2, at - 2);
  const char final = text[at];
  if (final == 'S' && parameters.rfind("?2;", 0) == 0) {
    int index = 0;
    int status = -1;
    ForEachNumber(parameters.substr(1), [&](int number) {
      if (index == 1) status = number;
      if (index == 2 && status == 0) abilities_.graphicWidth = number;
      if (index == 3 && status == 0) abilities_.graphicHeight = number;
      ++index;
    });
  } else if (final == 'c' && !parameters.empty() && parameters[0] == '?') {
    abilities_.answered = true;
    ForEachNumber(parameters.substr(1), [&](int number) { abilities_.sixel = abilities_.sixel || number == 4; });
  } else if (final == 't' && parameters.rfind("6;", 0) == 0) {
    int index = 0;
    ForEachNumber(parameters, [&](int number) {
      if (index == 1) abilities_.cellHeight = number;
      if (index == 2) abilities_.cellWidth = number;
      ++index;
    });
  } else {
    passed.append(text.substr(0, at + 1));  // a key's sequence
  }
  return at + 1;
}

// Along the bytes, dropping the used ones once: a flood typed meanwhile costs linear time.
std::string ProbeReplyParser::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::string passed;
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t used = Consume(std::string_view(pending_).substr(at), passed);
    if (used == 0) break;
    at += used;
  }
  pending_.erase(0, at);
  return passed;
}

std::string ProbeReplyParser::TakeUnfinished() {
  std::string rest;
  rest.swap(pending_);
  return rest;
}

TerminalAbilities ReadProbeReplies(int inputFd, const TerminalReader& read, std::chrono::milliseconds timeout,
                                   std::string& typed, int stopFd) {
  ProbeReplyParser parser;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!parser.Abilities().answered) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // A negative descriptor is left out by poll.
    struct pollfd sources[2] = {{inputFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    const int ready = ::poll(sources, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (sources[1].revents != 0) break;
    const struct pollfd& input = sources[0];
    if (ready <= 0 || (input.revents & POLLIN) == 0) break;
    char buffer[256];
    const long got = read(buffer, sizeof buffer);
    if (got <= 0) break;
    typed += parser.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  typed += parser.TakeUnfinished();
  return parser.Abilities();
}

}  // namespace velmo
