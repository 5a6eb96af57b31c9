// The quoting of outside input in messages.
#include "quoting.h"

#include <cstdint>
#include <cstdio>

namespace velmo {
namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char text[12];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

// The length of the well-formed UTF-8 sequence at the start of `text` (no overlong forms, no
// surrogates, at most U+10FFFF) and its code point; 0 when there is none.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
  // The cast matters where char is signed: a lead byte such as 0xE2 would otherwise be negative
  // and miss every range below. `text` must not be empty, since byte 0 is read before any length
  // check.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t lowest = 0;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms, and 0x80 to 0xBF
  // because they only continue a sequence.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1FU, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0FU, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07U, lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // Each continuation byte adds six bits: E2 80 AE starts as 2, becomes 0x80, then 0x202E.
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3FU);
  }
  // Catches what the lead byte alone lets through: E0 80 80 gives 0, below 0x800, and ED A0 80
  // gives the surrogate 0xD800. `codePoint` has been written by then, so it means something only
  // when the result is not 0.
  if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

// Besides the embeddings, overrides, isolates and separators, this takes in the invisible
// direction marks U+200E, U+200F and U+061C.
bool ReordersText(char32_t codePoint) {
  return (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069) ||
         codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0x200E || codePoint == 0x200F ||
         codePoint == 0x061C;
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte == '\'' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) {
        AppendEscape(out, "\\x%02x", byte);
      } else {
        out += static_cast<char>(byte);
      }
      ++at;
      continue;
    }
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(text.substr(at), codePoint);
    // The length is tested first because a failed decode leaves `codePoint` unreliable. A bad byte
    // is escaped alone and decoding resumes at the very next one, so valid text after it survives;
    // the C1 control C2 9B becomes \xc2\x9b.
    if (length == 0 || codePoint < 0xA0) {  // not UTF-8, or a C1 control: each byte
      const std::size_t bytes = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < bytes; ++i) AppendEscape(out, "\\x%02x", static_cast<std::uint8_t>(text[at + i]));
      at += bytes;
    } else if (ReordersText(codePoint)) {
      AppendEscape(out, "\\u%04x", static_cast<unsigned>(codePoint));
      at += length;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  out += '\'';
  return out;
}

}  // namespace velmo
