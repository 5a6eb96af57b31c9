// Outside input (a setting's value, a path) shown in a message: quoted, with what a terminal would
// act on rather than show written out, so that a message can never retitle, clear or reorder
// the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace velmo {

// `text` between single quotes. Control characters (C0, DEL and the C1 range), bytes that are not
// UTF-8 and the quote and backslash themselves are escaped: \x1b, \xff, \', \\; the characters
// that reorder text (bidirectional embeddings, overrides and isolates, the line and paragraph
// separators) as \u202e. Everything else is kept as it is, non-ASCII letters included.
std::string Quoted(std::string_view text);

}  // namespace velmo
