// The terminal probe and its reply parser.
#include "hosts/terminal/description/graphics_probe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace velmo {
namespace {

// A 1x1 query image (id 31, action query): a kitty terminal answers "_Gi=31;OK".
constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char kCellSizeQuery[] = "\x1b[16t";  // answered "[6;height;widtht"
constexpr char kAttributesQuery[] = "\x1b[c";  // answered "[?62;4;...c"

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
  return std::string(askKitty ? kKittyQuery : "") + kCellSizeQuery + kAttributesQuery;
}

std::size_t ProbeReplyParser::Consume(std::string& passed) {
  if (pending_[0] != '\x1b') {
    passed += pending_[0];
    return 1;
  }
  if (pending_.size() < 2) return 0;
  if (pending_[1] == '_') {  // an application program command, up to ESC backslash
    const std::size_t end = pending_.find("\x1b\\");
    if (end == std::string::npos) return 0;
    const std::string_view body = std::string_view(pending_).substr(2, end - 2);
    if (body.rfind("Gi=31", 0) == 0 && body.find(";OK") != std::string_view::npos) abilities_.kitty = true;
    return end + 2;
  }
  if (pending_[1] != '[') {
    passed += pending_[0];
    return 1;
  }
  std::size_t at = 2;
  while (at < pending_.size() && (static_cast<unsigned char>(pending_[at]) < 0x40 || pending_[at] > 0x7E)) ++at;
  if (at == pending_.size()) return 0;
  const std::string_view parameters = std::string_view(pending_).substr(2, at - 2);
  const char final = pending_[at];
  if (final == 'c' && !parameters.empty() && parameters[0] == '?') {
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
    passed.append(pending_, 0, at + 1);  // a key's sequence
  }
  return at + 1;
}

std::string ProbeReplyParser::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::string passed;
  while (!pending_.empty()) {
    const std::size_t used = Consume(passed);
    if (used == 0) break;
    pending_.erase(0, used);
  }
  return passed;
}

std::string ProbeReplyParser::TakeUnfinished() {
  std::string rest;
  rest.swap(pending_);
  return rest;
}

TerminalAbilities ProbeTerminal(int inputFd, int outputFd, std::chrono::milliseconds timeout, std::string& typed,
                                bool askKitty) {
  const std::string query = TerminalGraphicsQuery(askKitty);
  if (::write(outputFd, query.data(), query.size()) != static_cast<ssize_t>(query.size())) return {};
  ProbeReplyParser parser;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!parser.Abilities().answered) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    struct pollfd input {inputFd, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (input.revents & POLLIN) == 0) break;
    char buffer[256];
    const ssize_t got = ::read(inputFd, buffer, sizeof buffer);
    if (got <= 0) break;
    typed += parser.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  typed += parser.TakeUnfinished();
  return parser.Abilities();
}

}  // namespace velmo
